#include "base/Error.h"
#include "base/Output.h"
#include "boundary/CrossBound.h"
#include "modular/Modular.h"
#include "string/Tadpole.h"
#include "string/TadpoleInternal.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace {

constexpr int MaxFixed = 24;

std::vector<int> ActBound, FixVar, RequireConfinement;
std::vector<int> FixVarSet;
int ActBoundSet = 0;
int ReqConf = 0;
int ActiveBoundaryStatus = -2;

// What was asked of the selection since it began, by label and in order. A label's conjugate
// belongs to the orientifold: under another one the same requests pair other labels, so the
// selection is worked out again from them for each orientifold the equations are built on.
std::vector<tadpole::SelectionStep> Steps;
int StartActive = 1;
std::array<int, 4> ResolvedFor{-10, -10, -10, -10};

// Boundaries the equations switched off (identical columns, group-type criteria) belong to the
// orientifold and reading they were built for: another orientifold has other conjugates, group
// types and crosscaps, so its columns are judged afresh.
std::vector<char> DerivedOff;
std::array<int, 4> DerivedStamp{-10, -10, -10, -10};

// Sized again at the next use: a parameter change may come before any theory has boundaries.
void clearDerived() {
    if (std::find(DerivedOff.begin(), DerivedOff.end(), 1) != DerivedOff.end())
        tadpole::selectionChanged();
    DerivedOff.clear();
    DerivedStamp = {-10, -10, -10, -10};
}

int conjugateOf(int a) {
    const int* c = getAnnulusConjugates();
    return c ? c[a] : a;
}

void applyActive(int a, int value) {
    ActBound[static_cast<std::size_t>(a)] = value;
    ActBound[static_cast<std::size_t>(conjugateOf(a))] = value;
}

// False when the list of fixed boundaries is full (reported when `report`).
bool applyFix(int a, int value, bool report) {
    if (FixVar[static_cast<std::size_t>(a)] != -1)
        return true;
    // Replacing an entry would leave its value fixed without listing it: refuse instead.
    if (static_cast<int>(FixVarSet.size()) >= MaxFixed) {
        // A limit the user meets with a long list, not an inconsistency: refused, the run goes on.
        if (report)
            Alert("setFixVar", 0, 100213, "Too many fixed variables (max=24)");
        return false;
    }
    const auto c = static_cast<std::size_t>(conjugateOf(a));
    FixVar[static_cast<std::size_t>(a)] = FixVar[c] = value;
    ActBound[static_cast<std::size_t>(a)] = ActBound[c] = 0;
    FixVarSet.push_back(a);
    return true;
}

// The requests again, paired by the conjugates of the orientifold the tadpole set-up last
// accepted, which is the one of `key`.
void resolve(const std::array<int, 4>& key) {
    ResolvedFor = key;
    if (Steps.empty())
        return;
    ActBound.assign(ActBound.size(), StartActive);
    FixVar.assign(FixVar.size(), -1);
    FixVarSet.clear();
    for (const tadpole::SelectionStep& step : Steps) {
        if (step.fix)
            applyFix(step.label, step.value, false);
        else
            applyActive(step.label, step.value);
    }
    tadpole::selectionChanged();
}

void refresh() {
    if (ActiveBoundaryStatus != QueryBulkInvariant())
        initActiveBoundaries(-3);
    const auto key = tadpole::readingKey();
    if (DerivedStamp != key) {
        clearDerived();
        DerivedOff.assign(static_cast<std::size_t>(TotalBoundaries()), 0);
        DerivedStamp = key;
    }
    if (ResolvedFor != key && tadpole::initiatedFor(key))
        resolve(key);
}

bool derivedOff(int a) {
    return a >= 0 && a < static_cast<int>(DerivedOff.size()) &&
           DerivedOff[static_cast<std::size_t>(a)] != 0;
}

bool validLabel(int a) {
    return a >= 0 && a < static_cast<int>(ActBound.size());
}

} // namespace

int initActiveBoundaries(int a) {
    const auto n = static_cast<std::size_t>(TotalBoundaries());
    ActBound.assign(n, 0);
    FixVar.assign(n, -1);
    RequireConfinement.assign(n, 0);
    ReqConf = 0;
    FixVarSet.clear();
    Steps.clear();
    StartActive = a == -3 ? 1 : 0;
    ResolvedFor = tadpole::readingKey();
    clearDerived();
    tadpole::selectionChanged();
    if (a == -1) {
        ActBoundSet = 0;
        return 0;
    }
    if (a == -3)
        ActBound.assign(n, 1);
    ActBoundSet = 1;
    ActiveBoundaryStatus = QueryBulkInvariant();
    return 0;
}

void tadpole::resetSelection() {
    if (ActiveBoundaryStatus != -2)
        initActiveBoundaries(-3);
    else
        clearDerived();
}

void tadpole::switchOffDerived(int a) {
    refresh();
    if (a < 0 || a >= static_cast<int>(DerivedOff.size()) || !initTadpole())
        return;
    DerivedOff[static_cast<std::size_t>(a)] = 1;
    DerivedOff[static_cast<std::size_t>(conjugateOf(a))] = 1;
    tadpole::selectionChanged();
}

int ActiveBoundaries(int a) {
    refresh();
    if (derivedOff(a))
        return 0;
    if (!ActBoundSet)
        return 1;
    return validLabel(a) ? ActBound[static_cast<std::size_t>(a)] : 0;
}

int FixedVariables(int a) {
    refresh();
    if (!ActBoundSet || !validLabel(a))
        return -1;
    return FixVar[static_cast<std::size_t>(a)];
}

tadpole::SelectionReader::SelectionReader()
    : act_(ActBound), fix_(FixVar), off_(DerivedOff), set_(ActBoundSet) {
    refresh();
}

// The set-up may have accepted another orientifold just now: the requests made so far are paired
// by its conjugates before this one is.
bool readyForRequest(int a) {
    refresh();
    if (!validLabel(a) || !initTadpole())
        return false;
    // The reading's key, as the first refresh left it.
    if (ResolvedFor != DerivedStamp)
        refresh();
    return true;
}

void setActBound(int a, int value) {
    if (!readyForRequest(a))
        return;
    applyActive(a, value);
    Steps.push_back({a, value, false});
    tadpole::selectionChanged();
}

int setFixVar(int a, int value) {
    if (!readyForRequest(a)) {
        // Kept by its label for the orientifold the equations are built on later: fixed before
        // one that carries tadpoles is chosen, it is fixed as fixed after it.
        if (!validLabel(a) || stopSignal)
            return 0;
        Steps.push_back({a, value, true});
        ResolvedFor = {-10, -10, -10, -10};
        return 1;
    }
    if (FixVar[static_cast<std::size_t>(a)] != -1) {
        // Paired with another label under another orientifold, it is fixed there by itself.
        Steps.push_back({a, value, true});
        return 1;
    }
    if (!applyFix(a, value, true))
        return 0;
    Steps.push_back({a, value, true});
    tadpole::selectionChanged();
    return 1;
}

void setRequireConfinement(int i) {
    refresh();
    if (!validLabel(i))
        return;
    RequireConfinement[static_cast<std::size_t>(i)] = 1;
    ReqConf = 1;
}

int getRequireConfinement(int a) {
    refresh();
    return ActBoundSet && validLabel(a) ? RequireConfinement[static_cast<std::size_t>(a)] : 0;
}

int getFixedVariables() {
    refresh();
    return ActBoundSet ? static_cast<int>(FixVarSet.size()) : 0;
}

const int* getFixedVariableList() {
    refresh();
    return FixVarSet.data();
}

int activeBoundarySelection() {
    refresh();
    return ActBoundSet;
}

KeptBoundarySelection::KeptBoundarySelection()
    : active_(ActBound), fixed_(FixVar), confinement_(RequireConfinement), fixedList_(FixVarSet),
      steps_(Steps), set_(ActBoundSet), anyConfinement_(ReqConf), stamp_(ActiveBoundaryStatus),
      startActive_(StartActive), resolvedFor_(ResolvedFor) {}

KeptBoundarySelection::~KeptBoundarySelection() {
    restore();
}

void KeptBoundarySelection::restore() {
    ActBound = std::move(active_);
    FixVar = std::move(fixed_);
    RequireConfinement = std::move(confinement_);
    FixVarSet = std::move(fixedList_);
    ActBoundSet = set_;
    ReqConf = anyConfinement_;
    ActiveBoundaryStatus = stamp_;
    Steps = std::move(steps_);
    StartActive = startActive_;
    // Paired again at the next use if the orientifold changed meanwhile.
    ResolvedFor = resolvedFor_;
    // What the candidates' systems switched off is no judgement on the selection put back.
    clearDerived();
    tadpole::selectionChanged();
}

int cpLabelWidth(int Nbnd) {
    if (Nbnd <= 99)
        return 2;
    if (Nbnd <= 999)
        return 3;
    if (Nbnd <= 9999)
        return 4;
    return 7;
}

void browseCP() {
    if (!initTadpole())
        return;
    const int n = TotalBoundaries();
    const int w = cpLabelWidth(n);
    const int* types = getTadpoleGroupTypes();
    for (int b = 0; b < n; b++) {
        const char* group = types[b] == 0    ? "U"
                            : types[b] == 1  ? "SO"
                            : types[b] == -1 ? "Sp"
                                             : nullptr;
        if (group)
            Print("Label %*d       Group type %s(N)\n", w, b, group);
    }
}
