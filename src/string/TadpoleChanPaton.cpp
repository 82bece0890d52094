/*
 * Translates between loop variables and multiplicities per boundary label, and fills one shared
 * record of the stacks in use. That record is built either from an explicit list of labels or from
 * a loop solution; in both cases the multiplicities must be complete before the group factors are
 * numbered from them. The returned pointers refer to static storage, so the next call of the same
 * kind overwrites what they show.
 */
#include "base/Error.h"
#include "base/Index.h"
#include "boundary/CrossBound.h"
#include "string/Tadpole.h"

#include <algorithm>
#include <vector>

namespace {

ChanPatonData CPD;
std::vector<int> LoopOut;

// Gives a conjugate pair one common number and leaves labels without multiplicity at -1. With
// conjugates 0, 2, 1 and multiplicities 4, 3, 3 the factors become 0, 1, 1: label 1 numbers its
// partner 2, which is then skipped.
void numberGroupFactors(const int* conj) {
    CPD.CPlabelsToGroupFactors.assign(at(CPD.Nbnd), -1);
    int next = 0;
    for (int b = 0; b < CPD.Nbnd; b++) {
        if (CPD.CPmults[at(b)] == 0 || CPD.CPlabelsToGroupFactors[at(b)] != -1)
            continue;
        CPD.CPlabelsToGroupFactors[at(b)] = next;
        if (conj[b] > b)
            CPD.CPlabelsToGroupFactors[at(conj[b])] = next;
        next++;
    }
}

void sizeStacks(int n, int spare) {
    CPD.Active.assign(at(n + spare), 0);
    CPD.Types.assign(at(n + spare), 0);
    CPD.dims.assign(at(n + spare), 0);
    CPD.equivalences.assign(at(n), 0);
}

} // namespace

ChanPatonData* generateChanPatonData(int Nlabel, OrientifoldInfo* OI, const int* vars,
                                     const int* mults) {
    // Tables that a stop cut short, or never let begin, name no conjugate and no group: the
    // record then holds no stack, for a caller that is on its way out.
    if (!loadOrientifoldConjugates(OI, 1))
        Nlabel = 0;
    CPD.Nbnd = TotalBoundaries();
    CPD.Nactive = Nlabel;
    CPD.Nfix = 0;
    CPD.OI = OI;
    CPD.CPmults.assign(at(CPD.Nbnd), 0);
    sizeStacks(Nlabel, 0);
    const int* conj = &OI->Conjugates[0];
    for (int i = 0; i < Nlabel; i++) {
        const int b = vars[i];
        CPD.Active[at(i)] = b;
        // Adding lets a label that occurs twice in vars, or together with its conjugate, collect
        // both amounts. A self-conjugate label is counted once: 3 stays 3, not 6.
        CPD.CPmults[at(b)] += mults[i];
        if (conj[b] != b)
            CPD.CPmults[at(conj[b])] += mults[i];
        CPD.Types[at(i)] = OI->GroupTypes[b];
        CPD.dims[at(i)] = mults[i];
    }
    numberGroupFactors(conj);
    return &CPD;
}

void LoopsToCPLabels(const int* soln, int* CPmults) {
    const int n = TotalBoundaries();
    std::fill(CPmults, CPmults + n, 0);
    const int* conj = getAnnulusConjugates();
    const int* loopToCP = getLoopToCP();
    const int* types = getSolutionGroupTypes();
    for (int i = 0; i < getNumberOfLoopVariables(); i++) {
        const int b = loopToCP[i];
        // For type -1 the variable counts pairs, so a solution value of 3 gives multiplicity 6.
        // Type 0 writes both conjugates alike, doubled only under confinement.
        if (types[i] == -1)
            CPmults[b] = 2 * soln[i];
        else if (types[i] == 1)
            CPmults[b] = soln[i];
        else if (types[i] == 0)
            CPmults[b] = CPmults[conj[b]] = getRequireConfinement(b) ? 2 * soln[i] : soln[i];
    }
    const int* fixed = getFixedVariableList();
    for (int f = 0; f < getFixedVariables(); f++)
        CPmults[fixed[f]] = CPmults[conj[fixed[f]]] = FixedVariables(fixed[f]);
}

ChanPatonData* computeChanPatonData(const int* sol) {
    CPD.mode = 0;
    CPD.Nbnd = TotalBoundaries();
    const int nvar = getNumberOfLoopVariables();
    const int nfix = getFixedVariables();
    // This count has to equal the number of add() calls below, because it sizes the arrays they
    // write: fixed labels first, then the positive variables.
    CPD.Nactive =
        nfix + static_cast<int>(std::count_if(sol, sol + nvar, [](int v) { return v > 0; }));
    sizeStacks(CPD.Nactive, 1);
    CPD.CPmults.assign(at(CPD.Nbnd), 0);
    LoopsToCPLabels(sol, CPD.CPmults.data());
    CPD.Nfix = nfix;
    CPD.OI = getCurrentOrientifold();
    // These types are indexed by boundary label, unlike those in LoopsToCPLabels, which are
    // indexed by loop variable.
    const int* types = getTadpoleGroupTypes();
    int s = 0;
    auto add = [&](int b) {
        CPD.Active[at(s)] = b;
        CPD.Types[at(s)] = types[b];
        CPD.dims[at(s)] = CPD.CPmults[at(b)];
        s++;
    };
    const int* fixed = getFixedVariableList();
    for (int f = 0; f < nfix; f++)
        add(fixed[f]);
    for (int i = 0; i < nvar; i++)
        if (sol[i] > 0)
            add(getLoopToCP()[i]);
    numberGroupFactors(getAnnulusConjugates());
    return &CPD;
}

// The reverse of LoopsToCPLabels. Nvarp counts the constant column as well, so it is at least 1,
// and a refused configuration yields a null pointer.
int* CPlabelsToLoops(const int* ChanPaton, const int* CPmap, int Nvarp) {
    LoopOut.assign(at(std::max(Nvarp + 100, 1000)), 0);
    const int* conj = getAnnulusConjugates();
    const int* types = getTadpoleGroupTypes();
    const bool selection = activeBoundarySelection() != 0;
    // Every violation refuses the configuration: converting on would check another one.
    for (int a = 0; a < TotalBoundaries(); a++) {
        const int c = conj[a];
        const int N = ChanPaton[a];
        const int fixedValue = FixedVariables(a);
        const bool active = ActiveBoundaries(a) == 1;
        if (selection && fixedValue != -1) {
            if (N != fixedValue) {
                Alert("CPlabelsToLoops", 0, 100302,
                      "CP multiplicity %d for boundary %d does not equal fixed value %d", N, a,
                      fixedValue);
                return nullptr;
            }
            continue;
        }
        if (!active) {
            if (N != 0) {
                Alert("CPlabelsToLoops", 1, 100302,
                      "Nonzero CP multiplicity %d for inactive boundary %d", N, a);
                return nullptr;
            }
            continue;
        }
        // The lower label of a pair writes the variable and checks its partner, so each pair is
        // compared once.
        if (c >= a) {
            LoopOut[at(CPmap[a])] = N;
            if (ChanPaton[c] != N) {
                Alert("CPlabelsToLoops", 2, 100302,
                      "Complex conjugate boundaries %d and %d have\ndifferent Chan-Paton "
                      "multiplicities (%d,%d)",
                      a, c, N, ChanPaton[c]);
                return nullptr;
            }
        }
        const bool halved = types[a] == -1 || (types[a] == 0 && getRequireConfinement(a));
        if (!halved)
            continue;
        if (N % 2 != 0) {
            Alert("CPlabelsToLoops", 3, 100302,
                  types[a] == -1 ? "Invalid Sp(odd) group"
                                 : "Invalid odd U(N) group (confinement required)");
            return nullptr;
        }
        // Replaces the full value stored above, so 6 becomes 3. This also runs for the higher
        // label of a pair, so CPmap needs a valid index there too.
        LoopOut[at(CPmap[a])] = N / 2;
    }
    LoopOut[at(Nvarp - 1)] = 1;
    return LoopOut.data();
}
