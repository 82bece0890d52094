// The spectrum of the current theory: its computation (in full, restricted to massless fields or
// to simple currents), the mode, counts, and the labels and dimensions of the fields of a block.
#include "commands/CommandsInternal.h"

#include "base/Error.h"
#include "base/Output.h"
#include "commands/CommandsInvariants.h"
#include "lie/Tarvik.h"
#include "modular/Modular.h"
#include "numeric/LargeInteger.h"
#include "store/Storemanager.h"
#include "tensor/Coset.h"

#include <cmath>
#include <vector>

using namespace commands;

namespace commands {

// The line is built from the current totals, so they must be set first; COM_compute does it
// through computeProduct or makeBlockCurrent. A single simple current is not mentioned: the count
// appears from 2 on.
void printCFTLine() {
    const int currents = totalCurrents();
    if (currents > 1)
        Print("CFT %s; %d primaries (%d simple currents)\n", getCFTname(), totalPrimaries(),
              currents);
    else
        Print("CFT %s; %d primaries\n", getCFTname(), totalPrimaries());
}

// The totals read the product's counts; a product left without rows by a stopped computation is
// as one still entered, whose labels are not limited.
void useProductCounts(TensorProduct* TP) {
    // The unlimited value also serves as a mark: refuseMissingSpectrum compares the total with it
    // to see that no spectrum is there.
    setCurrentTotals(CT_spectrumRows(TP) > 0 ? NumberOfTensorPrimaries(TP) : unlimitedPrimaries(),
                     NumberOfTensorSimpleCurrents(TP));
}

// True means that the alert was given and the caller must stop. Outside mode 1 nothing is refused.
// In mode 1 both signs of a spectrum are needed: rows in the product, and a total that differs
// from the unlimited value.
bool refuseMissingSpectrum(const char* routine, int position) {
    if (getCosetMode() != 1 ||
        (CT_spectrumRows(getCurrentTensor()) > 0 && totalPrimaries() != *unlimitedPrimaries()))
        return false;
    Alert(routine, position, 100301, "No spectrum computed; type \"compute spectrum\" first");
    return true;
}

// Under "Super" the extension is supersymmetric when some chiral-algebra element of weight 1 has
// a first-factor label 1 modulo 4 (a supercurrent).
void findSupercurrent(TensorProduct* TP) {
    // Cleared before the test of super, so that a product read without "Super" does not keep the
    // flag of an earlier computation.
    TP->Susy = 0;
    if (!super || *super != 1)
        return;
    for (int m = 0; m < TP->ChiralAlgebra->Nfill; m++) {
        const int* J = rowOf(TP->ChiralAlgebra, m);
        // First-factor labels 1, 5 and 9 pass, while 0, 2, 3 and 4 do not. NTensor is tested
        // first, as J[0] exists only with at least one factor, and the weight, a floating-point
        // sum, is compared within 1e-7. The first element found settles the matter.
        if (TP->NTensor > 0 && J[0] % 4 == 1 && std::fabs(tensorWeight(TP, J) - 1.0) <= 1e-7) {
            Susic = 1;
            TP->Susy = 1;
            return;
        }
    }
}

} // namespace commands

namespace {

// False after the notice when the computation stopped.
bool computeProduct(TensorProduct* TP) {
    // ZNX is a pointer that may be null, so it is tested before its value chooses the routine.
    const int rc = ZNX && *ZNX ? computeTensorSpectrum_ZNX_VERSION(TP) : computeTensorSpectrum(TP);
    // The totals are renewed before the result is looked at: a stopped computation may have left
    // no rows, and the totals must then become unlimited instead of keeping the old counts.
    useProductCounts(TP);
    if (rc == -1) {
        Print("Spectrum computation aborted; Modular properties not available\n");
        return false;
    }
    return true;
}

// In single-algebra mode a restricted computation is the full one.
int computeInsteadOfRestricted(const char* routine, const char* message) {
    Alert(routine, 0, 100201, "%s", message);
    // Null is allowed here because COM_compute does not read its arguments.
    return COM_compute(nullptr, 0);
}

// Untwisted affine algebras are named without their extended label, which comes last.
int labelsExpected(const SpectrumData* sd) {
    // A type from 1 to 5 with RepSize 3 expects two labels; a type outside that range with RepSize
    // 3 expects all three.
    return sd->type >= 1 && sd->type <= 5 ? sd->RepSize - 1 : sd->RepSize;
}

const CommandDefinition spectrumCommands[] = {
    {"status", "", COM_status, "Show mode"},
    {"compute spectrum", "", COM_compute, "Compute complete spectrum"},
    {"compute massless_spectrum", "", COM_compute_massless,
     "Compute CFT spectrum keeping only and all states\nof conformal weight at most 1 (the "
     "physical "
     "state condition\nis not applied; \"display massless\" applies it)."},
    {"compute simple_current_spectrum", "", COM_compute_simple, "Compute simple current spectrum"},
    {"supersymmetric", "", COM_susic, "Return 1 if the current extension is supersymmetric"},
    {"total primaries", "", COM_tot_prim, "Return total number of primaries"},
    {"dynkin", "(int i1)...(int in)", COM_getrep,
     "Get the label for representation (i1,...,in).\n"
     "For untwisted affine algebras these are the Dynkin labels without\n"
     "the extended one; otherwise the labels shown by \"display\"."},
    {"dimension", "[field lbl]", COM_getdim, "Get dimension of ground state \"lbl\"."},
    {"total simple_currents", "", COM_tot_cur, "Return total number of simple currents"},
    {"total invariants", "", COM_tot_inv,
     "Return total number of modular invariants stored as\n\"Invariant_n\""},
};

} // namespace

int COM_status(void**, int) {
    if (getCosetMode() == 1) {
        Print("Mode: ");
        printTensorData(getCurrentTensor());
        return 0;
    }
    commands::printSingleAlgebraMode();
    return 0;
}

int COM_tot_prim(void**, int) {
    if (refuseMissingSpectrum("COM_tot_prim", 0))
        return 1;
    Print("%d\n", totalPrimaries());
    return 0;
}

int COM_tot_cur(void**, int) {
    if (refuseMissingSpectrum("COM_tot_cur", 0))
        return 1;
    Print("%d\n", totalCurrents());
    return 0;
}

// The labels must match labelsExpected exactly. Too few gives 1, too many gives minus the number
// typed, and in both cases no lookup is made.
int COM_getrep(void** commands, int parnum) {
    SpectrumData* sd = getCurrentSD();
    const int expected = labelsExpected(sd);
    if (parnum < expected) {
        Alert("COM_getrep", 0, 100302, "Not enough Dynkin labels");
        return 1;
    }
    if (parnum > expected) {
        Alert("COM_getrep", 1, 100302, "Too many Dynkin labels");
        return -parnum;
    }
    // One more slot than was typed, set to 0. For types 1 to 5 it stands in the place of the
    // extended label: with RepSize 3 two labels are typed and SM_getLieLabel gets three entries,
    // the last one 0.
    std::vector<int> labels(static_cast<std::size_t>(parnum) + 1, 0);
    for (int i = 0; i < parnum; ++i) {
        labels[static_cast<std::size_t>(i)] = intArgument(commands, i);
        // Only types below 6 refuse a negative label at once; for the others the lookup decides.
        if (labels[static_cast<std::size_t>(i)] < 0 && sd->type < 6) {
            Alert("COM_getrep", 2, 100302, "Negative Dynkin label");
            return 1;
        }
    }
    const int lbl = SM_getLieLabel(sd, labels.data());
    if (lbl < 0) {
        Alert("COM_getrep", 3, 100302, "Representation not found");
        return 1;
    }
    Print("%d\n", lbl);
    return -parnum;
}

int COM_getdim(void** commands, int parnum) {
    // The current block is checked here because sd->type and sd->rank are read below.
    if (getCosetMode() != 0 || !getCurrentSD()) {
        Alert("COM_getdim", 0, 100302, "Command only available in single algebra mode");
        return 1;
    }
    SpectrumData* sd = getCurrentSD();
    const fint* dimension = IntegerDim(SM_getRep(sd, intArgument(commands, 0)), sd->type, sd->rank);
    if (!dimension) {
        Alert("COM_getdim", 1, 100302, "No dimension defined for this algebra");
        return 1;
    }
    Print("%s\n", fint_string(dimension));
    return -parnum;
}

// Only the value 1 ends the command early. The restricted computations leave 2 or 3, so a full one
// still runs after them.
int COM_compute(void**, int parnum) {
    if (Spectrum_Computed == 1)
        return 0;
    if (getCosetMode() == 1) {
        // A stopped computation leaves here, before the CFT line, the supercurrent search and
        // enableModular, which are for a finished spectrum.
        if (!computeProduct(getCurrentTensor()))
            return -parnum;
    } else {
        // A block's spectrum was made when the store created it.
        makeBlockCurrent(getCurrentSD());
    }
    printCFTLine();
    // findSupercurrent only ever raises this flag, so it must be cleared first. In single-algebra
    // mode it stays 0.
    Susic = 0;
    if (getCosetMode() == 1)
        findSupercurrent(getCurrentTensor());
    enableModular();
    return 0;
}

int COM_compute_massless(void**, int parnum) {
    if (getCosetMode() != 1)
        return computeInsteadOfRestricted(
            "COM_compute_massless",
            "In single algebra mode this command is\n equivalent to a full spectrum computation");
    TensorProduct* TP = getCurrentTensor();
    // This sets the genuineCoset flag tested next, so the two can't change places.
    setGenuineCoset(TP);
    if (TP->genuineCoset) {
        Alert("COM_compute_massless", 0, 100201, "This command is not available for coset CFT's\n");
        return -parnum;
    }
    const int rc = computeMasslessTensorSpectrum(TP);
    useProductCounts(TP);
    if (rc == -1) {
        Print("Computation aborted\n");
        return -parnum;
    }
    printCFTLine();
    // The value 2 marks the spectrum as massless only. COM_compute does not take it for a full
    // one.
    Spectrum_Computed = 2;
    return 0;
}

int COM_compute_simple(void**, int parnum) {
    if (getCosetMode() != 1)
        return computeInsteadOfRestricted(
            "COM_compute_simple",
            "In single algebra mode this command is equivalent to a full spectrum computation");
    TensorProduct* TP = getCurrentTensor();
    const int rc = computeSimpleCurrentTensorSpectrum(TP);
    useProductCounts(TP);
    if (rc == -1) {
        Print("Simple current spectrum computation aborted\n");
        return -parnum;
    }
    // As in printCFTLine, the simple currents are named only when there are at least two.
    if (totalCurrents() < 2)
        Print("Number of primaries: %d\n", totalPrimaries());
    else
        Print("Number of primaries: %d (Simple currents: %d)\n", totalPrimaries(), totalCurrents());
    // The value 3 marks a spectrum of simple currents only, which COM_compute does not accept as a
    // full one either.
    Spectrum_Computed = 3;
    return 0;
}

// Shows the flag that COM_compute clears and findSupercurrent raises; nothing is computed here.
int COM_susic(void**, int) {
    Print("%d\n", Susic);
    return 0;
}

namespace commands {

void installSpectrumCommands() {
    addCommandFamily(CommandFamily::Spectrum, spectrumCommands);
}

} // namespace commands
