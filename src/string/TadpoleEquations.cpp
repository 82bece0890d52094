#include "base/Allocation.h"
#include "base/Error.h"
#include "base/Output.h"
#include "base/Terminal.h"
#include "boundary/CrossBound.h"
#include "modular/Invariants.h"
#include "modular/Modular.h"
#include "numeric/Equations.h"
#include "numeric/VectorUtility.h"
#include "string/OpenSpectrum.h"
#include "string/SearchSetup.h"
#include "string/StringTheory.h"
#include "string/Tadpole.h"
#include "string/TadpoleBounds.h"
#include "string/TadpoleColumns.h"
#include "string/TadpoleInternal.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstdio>
#include <optional>
#include <span>
#include <vector>

namespace {

constexpr double tiny = 1e-7;

EquationData TadpoleEquations;
std::vector<int> ActiveEquations{-1};
std::vector<int> RowOrigin;
// Per built row: the loop variable whose coefficient the row was divided by, or -1.
std::vector<int> RowLeading;
std::vector<int> CPToLoop, LoopToCP, SolutionGroupTypes;
// Per loop variable: its boundary must be confined. Asked once per build, since each question
// checks the selection's stamps, and the rows ask for every label and variable.
std::vector<char> LoopConfinement;
int TadpoleEquationCounter = 0;
int TadpoleInfoAllocated = -10;
// The build (by its counter) and the group rule the identical-column pass last ran on.
std::array<int, 2> IdenticalColumnsChecked{-1, -1};
int UseRandom = 0;
// The last build ended at rows that contradict each other.
bool Inconsistent = false;
// The last build ended at rows no non-negative multiplicities satisfy: its rows are whole.
bool Unbounded = false;
// Rows, columns and bounds of the system belong together: no build has started since the last
// one completed.
bool SystemWhole = false;

// Bulk invariant, orientifold, boundary selection and the reading ("Super", "Dimension"): the
// reading decides the massless labels and the multiplicity.
using EquationKey = std::array<int, 5>;
EquationKey TadpoleEquationsAvailable{-10, -10, -10, -10, -10};

// Theory, product, bulk invariant and the reading ("Super", "Dimension") the massless labels of
// the equations were found for.
using MasslessKey = std::array<int, 5>;
MasslessKey MasslessEquationsFor{-10, -10, -10, -10, -10};
const BulkInvariant* MasslessBulk = nullptr;

MasslessKey masslessKey() {
    return {QueryCFT(), QueryTensor(), QueryBulkInvariant(), tadpole::parameter("Super"),
            tadpole::parameter("Dimension")};
}

// The bosonic reading has no supersymmetry to find.
bool supersymmetryKnown(const BulkInvariant* BI) {
    return !superstringReading() || (BI && BI->susy_R != -1 && BI->susy_L != -1);
}

// The reflection coefficients of the massless labels, a column of them per boundary, kept with the
// massless labels: every hidden sector a search tries asks for them again. A boundary's column is
// filled at its first use; past the ceiling the columns not yet kept are computed at each use (the
// largest products have too many boundaries for a column each, while a search reads only those
// of its hidden sectors). An exceptional invariant's coefficients come from boundary data the
// user may replace: those are never kept.
std::size_t ReflectionCeiling = std::size_t{1} << 24;
std::vector<int> MasslessRow;
std::vector<int> ColumnSlot;
std::vector<std::complex<double>> Reflections;
std::size_t ReflectionRows = 0;

void clearReflections() {
    ReflectionRows = ActiveEquations.size() - 1;
    const auto columns = static_cast<std::size_t>(std::max(TotalBoundaries(), 0));
    const BulkInvariant* BI = *getCurrentBulk();
    const bool kept = BI && BI->simpleCurrentInvariant && ReflectionRows > 0;
    MasslessRow.assign(static_cast<std::size_t>(std::max(TotalIshibashi(), 0)), -1);
    for (std::size_t k = 0; k < ReflectionRows; k++)
        MasslessRow[static_cast<std::size_t>(ActiveEquations[k])] = static_cast<int>(k);
    ColumnSlot.assign(kept ? columns : 0, -1);
    // Given back whole: another theory's columns may be fewer, or none at all.
    std::vector<std::complex<double>>().swap(Reflections);
}

// The kept column of boundary b, filled now if it has none and one still fits; null if not.
const std::complex<double>* reflectionColumn(int b) {
    const auto column = static_cast<std::size_t>(b);
    if (column >= ColumnSlot.size())
        return nullptr;
    int& slot = ColumnSlot[column];
    if (slot < 0) {
        const std::size_t at = Reflections.size();
        if (at + ReflectionRows > ReflectionCeiling)
            return nullptr;
        if (Reflections.capacity() < at + ReflectionRows)
            Reflections.reserve(std::min(std::max(2 * at, at + ReflectionRows),
                                         ReflectionCeiling / ReflectionRows * ReflectionRows));
        Reflections.resize(at + ReflectionRows);
        for (std::size_t k = 0; k < ReflectionRows; k++) {
            double re = 0, im = 0;
            getCurrentReflectionCoefficient(ActiveEquations[k], b, &re, &im);
            Reflections[at + k] = {re, im};
        }
        slot = static_cast<int>(at / ReflectionRows);
    }
    return &Reflections[static_cast<std::size_t>(slot) * ReflectionRows];
}

// The row of label m in the kept columns, or -1 for a label they do not hold.
int keptRow(int m) {
    const auto row = static_cast<std::size_t>(m);
    return row < MasslessRow.size() ? MasslessRow[row] : -1;
}

// The coefficient of label m at boundary b, read from b's kept column when there is one.
std::complex<double> reflectionIn(const std::complex<double>* column, int m, int b) {
    const int k = keptRow(m);
    if (column && k >= 0)
        return column[k];
    double re = 0, im = 0;
    getCurrentReflectionCoefficient(m, b, &re, &im);
    return {re, im};
}

std::complex<double> reflection(int m, int b) {
    return reflectionIn(keptRow(m) >= 0 ? reflectionColumn(b) : nullptr, m, b);
}

// Theory, tensor product, bulk invariant and "Use_orbits" (which picks the way S is read).
std::array<int, 4> TensionsFor{-10, -10, -10, -10};
const BulkInvariant* TensionsBulk = nullptr;
std::vector<double> Tensions;

EquationKey currentKey() {
    const auto [bulk, orientifold, super, dimension] = tadpole::readingKey();
    return {bulk, orientifold, getBoundarySelectionCounter(), super, dimension};
}

int info() {
    return tadpole::parameter("Tadpole info_level");
}

double* row(int r) {
    return TadpoleEquations.Equations.X + static_cast<long long>(r) * TadpoleEquations.Ncol;
}

// The coefficient of loop variable v at Ishibashi label m, per group type, from the coefficients
// R of its boundary and R2 of the boundary's conjugate (read for the unitary type only).
template <class Conjugate>
void coefficientFrom(std::complex<double> R, Conjugate R2, int v, int type, double* re,
                     double* im) {
    *re = R.real();
    *im = R.imag();
    if (type == -1) {
        *re *= 2;
        *im *= 2;
    } else if (type == 0) {
        const std::complex<double> c = R2();
        const double f = LoopConfinement[static_cast<std::size_t>(v)] ? 2.0 : 1.0;
        *re = f * (*re + c.real());
        *im = f * (*im + c.imag());
    }
}

// The coefficient of loop variable v (boundary b) at Ishibashi label m, per group type.
void coefficient(int m, int v, int b, int type, double* re, double* im) {
    coefficientFrom(
        reflection(m, b), [&] { return reflection(m, getAnnulusConjugates()[b]); }, v, type, re,
        im);
}

// The coefficient columns of the two rows (real, imaginary) of each label in `labels`, at rows
// 2k and 2k + 1 of eqns. Filled a variable at a time: a boundary's kept coefficients lie together,
// while one row of the system reads one of them from every boundary. The columns are asked for
// in the order a row-by-row fill asks for them, so the ceiling keeps the same ones. A stop ends
// the fill (a second on the larger products) with the rows unfinished.
void coefficientColumns(double* eqns, int Ncol, std::span<const int> labels) {
    const bool kept =
        std::any_of(labels.begin(), labels.end(), [](int m) { return keptRow(m) >= 0; });
    const int* conj = getAnnulusConjugates();
    for (int i = 0; i < Ncol - 1; i++) {
        if (stopSignal)
            return;
        const auto v = static_cast<std::size_t>(i);
        const int b = LoopToCP[v];
        const int type = SolutionGroupTypes[v];
        const std::complex<double>* column = kept ? reflectionColumn(b) : nullptr;
        const std::complex<double>* conjColumn =
            kept && type == 0 ? reflectionColumn(conj[b]) : nullptr;
        // Keeping the conjugate's column may have moved the kept ones.
        if (conjColumn)
            column = reflectionColumn(b);
        for (std::size_t k = 0; k < labels.size(); k++) {
            const int m = labels[k];
            double* re = eqns + 2 * k * static_cast<std::size_t>(Ncol);
            coefficientFrom(
                reflectionIn(column, m, b), [&] { return reflectionIn(conjColumn, m, conj[b]); }, i,
                type, &re[i], &re[static_cast<std::size_t>(Ncol) + v]);
        }
    }
}

void normalise(double* r, int first, int Ncol) {
    if (first < 0)
        return;
    const double d = r[first];
    for (int k = 0; k < Ncol; k++)
        r[k] /= d;
}

void printRow(const double* r, int Ncol) {
    for (int k = 0; k < Ncol; k++) {
        Print("%7.3f ", unsignedZero(r[k], 3));
        if (k % 10 == 9 && k + 1 < Ncol)
            Print("\n");
    }
    Print("\n");
}

} // namespace

void allocTadpoleInfo() {
    if (TadpoleInfoAllocated == QueryBulkInvariant())
        return;
    const auto n = static_cast<std::size_t>(getSearchData()->Bnd);
    CPToLoop.reserve(n);
    LoopToCP.reserve(n);
    SolutionGroupTypes.reserve(n);
    TadpoleInfoAllocated = QueryBulkInvariant();
}

int setUseRandom(int value) {
    const int old = UseRandom;
    UseRandom = value;
    return old;
}

std::size_t tadpole::setReflectionCeiling(std::size_t entries) {
    const std::size_t old = ReflectionCeiling;
    ReflectionCeiling = entries;
    // The columns kept so far were kept under the old ceiling.
    MasslessEquationsFor = {-10, -10, -10, -10, -10};
    TadpoleEquationsAvailable = {-10, -10, -10, -10, -10};
    return old;
}

int findTadpoleEquations() {
    // The massless labels and the bulk supersymmetry change only with the theory, the bulk
    // invariant and the reading, while a search asks for them at every hidden sector it tries.
    const MasslessKey key = masslessKey();
    const BulkInvariant* BI = *getCurrentBulk();
    if (key != MasslessEquationsFor || BI != MasslessBulk || !supersymmetryKnown(BI)) {
        if (superstringReading()) {
            getStringData();
            findBulkSupersymmetry(*getCurrentBulk());
        }
        ActiveEquations.clear();
        for (int m = 0; m < TotalIshibashi(); m++)
            if (masslessCharacter(getIshibashiField(m), 0))
                ActiveEquations.push_back(m);
        ActiveEquations.push_back(-1);
        clearReflections();
        // Asking for the string data may have switched "Super" off: the key is the reading the
        // labels were found in.
        MasslessEquationsFor = masslessKey();
        MasslessBulk = *getCurrentBulk();
    }
    const int n = static_cast<int>(ActiveEquations.size()) - 1;
    if (info() > 0)
        Print("Number of massless Ishibashi states: %d\n", n);
    return n;
}

void restrictLoopVariables() {
    static constexpr std::pair<const char*, int> only[] = {{"Tadpole unitary_groups_only", 0},
                                                           {"Tadpole orthogonal_groups_only", 1},
                                                           {"Tadpole symplectic_groups_only", -1}};
    // The hidden-sector selection classifies every boundary, not only the usable ones.
    if (tadpole::parameter("Tadpole allow_OH_matter") < 3) {
        resetBoundaryMapToIdentity();
        rebuildBoundaryClasses();
    }
    const int* types = getTadpoleGroupTypes();
    const bool realOnly = tadpole::parameter("Tadpole real_groups_only") != 0;
    std::array<bool, std::size(only)> wanted{};
    for (std::size_t k = 0; k < std::size(only); k++)
        wanted[k] = tadpole::parameter(only[k].first) != 0;
    // Without a restriction no boundary goes, and a product has 10^5 of them to look at.
    if (!realOnly && std::none_of(wanted.begin(), wanted.end(), [](bool w) { return w; }))
        return;
    const int labels = TotalBoundaries();
    const tadpole::SelectionReader selection;
    for (int a = 0; a < labels; a++) {
        if (!selection.active(a) || selection.fixed(a) != -1)
            continue;
        bool off = realOnly && types[a] == 0;
        for (std::size_t k = 0; k < std::size(only); k++)
            off = off || (wanted[k] && types[a] != only[k].second);
        if (off)
            tadpole::switchOffDerived(a);
    }
}

int getLoopVariables() {
    if (info() > 1)
        Print("Variable map:\n");
    restrictLoopVariables();
    const int n = TotalBoundaries();
    const int* conj = getAnnulusConjugates();
    const int* types = getTadpoleGroupTypes();
    CPToLoop.assign(static_cast<std::size_t>(n), -1);
    LoopToCP.clear();
    SolutionGroupTypes.clear();
    const tadpole::SelectionReader selection;
    for (int a = 0; a < n; a++) {
        if (types[a] == 0 && conj[a] < a)
            CPToLoop[static_cast<std::size_t>(a)] = CPToLoop[static_cast<std::size_t>(conj[a])];
        else if (selection.active(a) == 1) {
            CPToLoop[static_cast<std::size_t>(a)] = static_cast<int>(LoopToCP.size());
            LoopToCP.push_back(a);
            SolutionGroupTypes.push_back(types[a]);
        }
    }
    const int nvar = static_cast<int>(LoopToCP.size());
    if (nvar >= 3 && UseRandom)
        randomizeVariables(CPToLoop, LoopToCP.data(), SolutionGroupTypes.data(), nvar);
    LoopConfinement.resize(static_cast<std::size_t>(nvar));
    for (int v = 0; v < nvar; v++)
        LoopConfinement[static_cast<std::size_t>(v)] =
            getRequireConfinement(LoopToCP[static_cast<std::size_t>(v)]) != 0;
    if (info() > 4)
        for (int a = 0; a < n; a++) {
            const int v = CPToLoop[static_cast<std::size_t>(a)];
            if (v < 0)
                continue;
            Print("%3d --> %3d (conj %d)", a, v, conj[a]);
            switch (types[a]) {
            case 0:
                Print("       Group type U(N)\n");
                break;
            case 1:
                Print("       Group type SO(N)\n");
                break;
            case -1:
                Print("       Group type Sp(N)\n");
                break;
            default:
                Print("Unknown group type: %d\n", types[a]);
            }
        }
    return nvar;
}

void randomizeVariables(std::span<int> CPToLoop, int* LoopToCP, int* SolutionGroupTyps, int Nvar) {
    const int* p = ranVec(Nvar);
    const std::vector<int> labels(LoopToCP, LoopToCP + Nvar);
    const std::vector<int> types(SolutionGroupTyps, SolutionGroupTyps + Nvar);
    for (int i = 0; i < Nvar; i++) {
        LoopToCP[p[i]] = labels[static_cast<std::size_t>(i)];
        SolutionGroupTyps[p[i]] = types[static_cast<std::size_t>(i)];
    }
    for (int& v : CPToLoop)
        if (v >= 0)
            v = p[v];
    for (int i = 0; i < Nvar; i++)
        if (CPToLoop[static_cast<std::size_t>(LoopToCP[i])] != i)
            Print("ERROR!!!!");
}

namespace {

// The O-plane's part of the tadpole of Ishibashi label m.
std::complex<double> orientifoldTerm(int m, double multiplicity) {
    double gr = 0, gi = 0;
    getCurrentCrosscapCoefficient(m, 0, &gr, &gi);
    const double sign = m == 0 ? -1.0 : 1.0;
    return {sign * gr * multiplicity, sign * gi * multiplicity};
}

// The constant column of the two rows of Ishibashi label m, before the rows are divided by their
// leading coefficients: the O-plane's part and that of the branes of fixed multiplicity.
std::complex<double> constantTerm(int m, double multiplicity) {
    const std::complex<double> plane = orientifoldTerm(m, multiplicity);
    double re = plane.real();
    double im = plane.imag();
    const int* conj = getAnnulusConjugates();
    const int* types = getTadpoleGroupTypes();
    const int* fixed = getFixedVariableList();
    for (int f = 0; f < getFixedVariables(); f++) {
        const int b = fixed[f];
        int N = FixedVariables(b);
        if (N == -1)
            Alert("getTadpoleEquation", 0, 212404, "Fixed variable does not have valid value");
        std::complex<double> R = reflection(m, b);
        if (types[b] == 0)
            R += reflection(m, conj[b]);
        re += N * R.real();
        im += N * R.imag();
    }
    return {re, im};
}

// The index of the first entry of the coefficient part of a row above the tolerance, or -1.
int leadingVariable(const double* r, int Ncol) {
    for (int i = 0; i < Ncol - 1; i++)
        if (std::fabs(r[i]) > tiny)
            return i;
    return -1;
}

// The two rows (real, imaginary) of each Ishibashi label in `labels`, at rows 2k and 2k + 1 of
// eqns; the orientifold multiplicity is the same for every row of a build, so the build takes it
// once. `lead`, when given, receives per row the variable the row was divided by.
int tadpoleEquationRows(double* eqns, std::span<const int> labels, int* Data, double multiplicity,
                        int* lead) {
    const int Ncol = TadpoleEquations.Ncol;
    coefficientColumns(eqns, Ncol, labels);
    for (std::size_t k = 0; k < labels.size(); k++) {
        const int m = labels[k];
        double* re = eqns + 2 * k * static_cast<std::size_t>(Ncol);
        double* im = re + Ncol;
        const int firstRe = leadingVariable(re, Ncol);
        const int firstIm = leadingVariable(im, Ncol);
        const std::complex<double> c = constantTerm(m, multiplicity);
        re[Ncol - 1] = c.real();
        im[Ncol - 1] = c.imag();
        if (!UseRandom) {
            normalise(re, firstRe, Ncol);
            normalise(im, firstIm, Ncol);
        }
        if (lead) {
            lead[2 * k] = UseRandom ? -1 : firstRe;
            lead[2 * k + 1] = UseRandom ? -1 : firstIm;
        }
        Data[2 * k] = Data[2 * k + 1] = m;
    }
    return 2 * static_cast<int>(labels.size());
}

// The loop variables of the system just built, kept while the identical-column pass switches
// some of them off: the rebuild then takes the surviving columns from the rows in place instead
// of computing every reflection coefficient again.
struct PreviousColumns {
    bool valid = false;
    EquationKey key{};
    int Ncol = 0;
    int OrigEq = 0;
    std::vector<int> labels, CPToLoop, LoopToCP, types, leading;
    std::vector<char> confinement;
};
PreviousColumns Previous;
int RowsTakenOver = 0;
bool ReductionTakenOver = false;

void keepColumns() {
    const EquationData& ED = TadpoleEquations;
    Previous.valid = !UseRandom;
    Previous.key = currentKey();
    Previous.Ncol = ED.Ncol;
    Previous.OrigEq = ED.OrigEq;
    Previous.labels = ActiveEquations;
    Previous.CPToLoop = CPToLoop;
    Previous.LoopToCP = LoopToCP;
    Previous.types = SolutionGroupTypes;
    Previous.leading = RowLeading;
    Previous.confinement = LoopConfinement;
}

// Per current variable, its column in the kept rows; nothing when the kept rows cannot give the
// current ones bit for bit. A surviving column's entries are its coefficients divided by the
// row's leading coefficient, the same division a build performs, as long as the leading
// variable survives: variables keep their relative order, so it stays the first non-zero one.
std::optional<std::vector<int>> survivingColumns(int nm) {
    const PreviousColumns& P = Previous;
    EquationKey key = currentKey();
    key[2] = P.key[2];
    if (!P.valid || UseRandom || key != P.key || P.labels != ActiveEquations ||
        P.OrigEq != 2 * nm || TadpoleEquations.Ncol > P.Ncol)
        return std::nullopt;
    const int nvar = TadpoleEquations.Ncol - 1;
    std::vector<int> from(static_cast<std::size_t>(nvar));
    int last = -1;
    for (int i = 0; i < nvar; i++) {
        const auto k = static_cast<std::size_t>(i);
        const int b = LoopToCP[k];
        const int o = P.CPToLoop[static_cast<std::size_t>(b)];
        if (o <= last || P.LoopToCP[static_cast<std::size_t>(o)] != b ||
            P.types[static_cast<std::size_t>(o)] != SolutionGroupTypes[k] ||
            P.confinement[static_cast<std::size_t>(o)] != LoopConfinement[k])
            return std::nullopt;
        from[k] = last = o;
    }
    for (int o : P.leading) {
        if (o < 0)
            continue;
        const int v = CPToLoop[static_cast<std::size_t>(P.LoopToCP[static_cast<std::size_t>(o)])];
        if (v < 0 || from[static_cast<std::size_t>(v)] != o)
            return std::nullopt;
    }
    return from;
}

// Rebuilds row r of the current layout from row r of the kept layout, in place: both are read
// and written from their starts, and no entry moves to a later position. The constant column is
// computed as a build computes it and divided by the leading coefficient, recomputed alike.
void gatherRow(int r, int m, const std::vector<int>& from, double multiplicity, bool real) {
    const int Ncol = TadpoleEquations.Ncol;
    const double* old = TadpoleEquations.Equations.X + static_cast<long long>(r) * Previous.Ncol;
    double* out = row(r);
    for (int i = 0; i < Ncol - 1; i++)
        out[i] = old[from[static_cast<std::size_t>(i)]];
    const std::complex<double> c = constantTerm(m, multiplicity);
    out[Ncol - 1] = real ? c.real() : c.imag();
    const int o = Previous.leading[static_cast<std::size_t>(r)];
    int lead = -1;
    if (o >= 0) {
        lead = CPToLoop[static_cast<std::size_t>(Previous.LoopToCP[static_cast<std::size_t>(o)])];
        const auto k = static_cast<std::size_t>(lead);
        double re = 0, im = 0;
        coefficient(m, lead, LoopToCP[k], SolutionGroupTypes[k], &re, &im);
        out[Ncol - 1] /= real ? re : im;
    }
    RowLeading[static_cast<std::size_t>(r)] = lead;
}

} // namespace

int getTadpoleEquation(double* eqns, int m, int* Data) {
    return tadpoleEquationRows(eqns, std::span<const int>(&m, 1), Data, OrientifoldMultiplicity(),
                               nullptr);
}

namespace {

// The doubles a system's rows may take: the decompositions of the stored rows take as many
// again, plus a margin.
constexpr long long RowCeiling = static_cast<long long>(AllocRefuseLimit / sizeof(double)) - 20000;

// Room for the built rows, their independent copies and the combinations the bound analysis
// stores. The combinations get what fits under the allocation ceiling (the analysis reuses
// their rows when they run out); a system whose own rows do not fit is refused with a message
// instead of ending the run.
bool sizeTadpoleRows(EquationData& ED, int nm) {
    const long long needed = 2LL * 2 * nm + 2;
    const long long fitting = RowCeiling / ED.Ncol;
    if (needed > fitting) {
        Alert("getTadpoleEquations", 0, 100201,
              "Tadpole system of %lld rows and %d columns exceeds the memory limit", needed,
              ED.Ncol);
        return false;
    }
    ED.Size = static_cast<int>(std::min(std::max(10LL * nm, needed), fitting));
    return true;
}

} // namespace

int computeTadpoleEquations() {
    tadpole::debugLine("getTadpoleEquations request\n");
    if (SystemWhole && currentKey() == TadpoleEquationsAvailable)
        return 0;
    tadpole::debugLine("getTadpoleEquations started\n");
    Inconsistent = false;
    Unbounded = false;
    // Until this build completes the system is not the selection's, and once its columns are
    // set its rows and bounds may be another system's.
    SystemWhole = false;
    // A system that a stop cut short is not taken: the next request builds it again.
    auto stopped = [] {
        TadpoleEquationsAvailable = {-10, -10, -10, -10, -10};
        return -1;
    };
    if (initializeOpenString() == 1 || !initTadpole())
        return stopSignal ? stopped() : -1;
    if (!SusySpectrum())
        TachyonicIntersection(getCurrentOrientifold(), -1, 0);
    if (stopSignal)
        return stopped();
    printTadpoleCriteriaOnce();
    const int nm = findTadpoleEquations();
    // Nothing below changes the reading, while the selection is asked for every boundary.
    std::optional<tadpole::ReadingHold> hold(std::in_place);
    const int nvar = getLoopVariables();
    if (stopSignal)
        return stopped();
    EquationData& ED = TadpoleEquations;
    ED.Ncol = nvar + 1;
    if (info() > 0)
        Print("Number of loop variables: %d\n", nvar);
    if (!sizeTadpoleRows(ED, nm))
        return -1;
    // A system held to the ceiling takes all of it at once. Once its identical columns are gone
    // the system has fewer columns and so a few more rows under the ceiling, and growing the
    // block by them copied all of it (2 GB for a c = 9 product), every page made resident.
    const long long doubles = static_cast<long long>(ED.Size) * ED.Ncol;
    if (ED.Equations.X_oldsize < doubles)
        ED.Equations.reserve(
            static_cast<int>(ED.Size == RowCeiling / ED.Ncol ? RowCeiling : doubles));
    ED.LastAdded = 0;
    ED.OrigEq = 0;
    RowOrigin.assign(static_cast<std::size_t>(2 * nm), -1);
    RowLeading.assign(static_cast<std::size_t>(2 * nm), -1);
    // Taken at every build: the reading may have changed the space-time dimension.
    const double multiplicity = OrientifoldMultiplicity();
    const std::optional<std::vector<int>> from = survivingColumns(nm);
    Previous.valid = false;
    RowsTakenOver = from ? 2 * nm : 0;
    if (from) {
        for (int k = 0; k < nm; k++) {
            const int m = ActiveEquations[static_cast<std::size_t>(k)];
            const auto at = static_cast<std::size_t>(ED.OrigEq);
            gatherRow(ED.OrigEq, m, *from, multiplicity, true);
            gatherRow(ED.OrigEq + 1, m, *from, multiplicity, false);
            RowOrigin[at] = RowOrigin[at + 1] = m;
            ED.OrigEq += 2;
        }
    } else {
        ED.OrigEq = tadpoleEquationRows(
            row(0), std::span<const int>(ActiveEquations.data(), static_cast<std::size_t>(nm)),
            RowOrigin.data(), multiplicity, RowLeading.data());
    }
    if (stopSignal)
        return stopped();
    if (info() > 0)
        Print("\nNumber of nontrivial tadpole conditions: %d\n", ED.OrigEq);
    int r = -2;
    if (from) {
        std::vector<int> columns = *from;
        columns.push_back(Previous.Ncol - 1);
        r = reduceKeptColumns(&ED, Previous.Ncol, columns.data());
    }
    ReductionTakenOver = r != -2;
    if (r == -2)
        r = getIndependentEquations(&ED, nullptr);
    if (stopSignal)
        return stopped();
    if (r == -1) {
        Inconsistent = true;
        return -1;
    }
    if (info() > 0) {
        if (r == 1)
            Print("Independent equations are completely integer\n");
        else
            Alert("getTadpoleEquations", 0, 100201,
                  "Independent equations are not completely integer");
        Print("Equations analyzed; %d independent eqns (out of %d) for %d variables\n", ED.IndEq,
              nm, nvar);
    }
    // Bounds and kernel belong to the new system: their stamps take its counter value.
    TadpoleEquationCounter++;
    if (initTadpoleBounds() == -1) {
        if (stopSignal)
            return stopped();
        Unbounded = true;
        return -1;
    }
    initTadpoleKernel();
    if (stopSignal)
        return stopped();
    hold.reset();
    TadpoleEquationsAvailable = currentKey();
    SystemWhole = true;
    return 0;
}

int RemoveIdenticalBoundaries(int diffgrp) {
    const int counter = TadpoleEquationCounter;
    int code = computeTadpoleEquations();
    if (code < 0)
        return code;
    // A cached system was cleared of identical columns when it was built: comparing all pairs of
    // columns again would make every request cost as much as a build.
    if (IdenticalColumnsChecked == std::array<int, 2>{TadpoleEquationCounter, diffgrp})
        return 0;
    const EquationData& ED = TadpoleEquations;
    std::vector<const double*> rows;
    for (int e = ED.OrigEq; e < ED.OrigEq + ED.IndEq; e++)
        rows.push_back(row(e));
    const int nvar = ED.Ncol - 1;
    const std::span<const int> groups =
        diffgrp == 0
            ? std::span<const int>(SolutionGroupTypes.data(), static_cast<std::size_t>(nvar))
            : std::span<const int>();
    const std::vector<int> repeated = repeatedColumns(rows, nvar, groups, tiny);
    // Only a system built just now is sure to hold its rows as the build left them.
    if (!repeated.empty() && TadpoleEquationCounter != counter &&
        currentKey() == TadpoleEquationsAvailable)
        keepColumns();
    for (int j : repeated)
        tadpole::switchOffDerived(LoopToCP[static_cast<std::size_t>(j)]);
    code = computeTadpoleEquations();
    Previous = PreviousColumns{};
    if (code == 0)
        IdenticalColumnsChecked = {TadpoleEquationCounter, diffgrp};
    return code < 1 ? code : 0;
}

int getTadpoleEquations() {
    const int code = tadpole::parameter("Tadpole remove_identical") ? RemoveIdenticalBoundaries(0)
                                                                    : computeTadpoleEquations();
    // The criteria and the solver flags follow the parameters even while the system is cached.
    if (code == 0)
        printTadpoleCriteriaOnce();
    return code;
}

int CheckTadpoleEquations(int* LoopOut) {
    if (getTadpoleEquations() < 0)
        return 0;
    EquationData& ED = TadpoleEquations;
    if (CheckEquations(row(ED.OrigEq), LoopOut, ED.IndEq, ED.Ncol, 0))
        return 1;
    int result = 1;
    for (int i = 0; i < ED.OrigEq; i++) {
        if (CheckEquation(ED.Equations.X, LoopOut, i, ED.Ncol))
            continue;
        result = 0;
        const int unphysical =
            UnphysicalTadpole(getIshibashiField(RowOrigin[static_cast<std::size_t>(i)]));
        // Stopped, this row and the rest get no verdict.
        if (unphysical < 0)
            return 0;
        if (unphysical == 0)
            Print("Equation %d not satisfied\n", i);
        else
            Alert("CheckTadpoleEquations", 0, 220302, "Uncancelled unphysical tadpole (eqn. %d)",
                  i);
    }
    if (result && info() > 0)
        std::printf(" --- Equations satisfied");
    return result;
}

std::vector<UncancelledTadpole> uncancelledTadpoles() {
    std::vector<UncancelledTadpole> left;
    const EquationData& ED = TadpoleEquations;
    if (!Inconsistent || ED.Ncol != 1)
        return left;
    const double multiplicity = OrientifoldMultiplicity();
    for (int r = 0; r + 1 < ED.OrigEq; r += 2) {
        const int m = RowOrigin[static_cast<std::size_t>(r)];
        const std::complex<double> total = constantTerm(m, multiplicity);
        if (std::abs(total) > tiny) {
            const std::complex<double> plane = orientifoldTerm(m, multiplicity);
            left.push_back({m, total, total - plane, plane});
        }
    }
    return left;
}

std::optional<UncancelledTadpole> tadpoleLeftBy(const int* CPmults) {
    if (!SystemWhole)
        return std::nullopt;
    const double multiplicity = OrientifoldMultiplicity();
    const int n = TotalBoundaries();
    for (std::size_t k = 0; k + 1 < ActiveEquations.size(); k++) {
        const int m = ActiveEquations[k];
        const std::complex<double> plane = orientifoldTerm(m, multiplicity);
        std::complex<double> branes = 0;
        double scale = std::max(1.0, std::abs(plane));
        for (int b = 0; b < n; b++) {
            if (CPmults[b] == 0)
                continue;
            const std::complex<double> term = static_cast<double>(CPmults[b]) * reflection(m, b);
            branes += term;
            scale += std::abs(term);
        }
        // Relative to the terms that cancel: the rows, divided by their leading coefficients,
        // are held to 1e-7 as they are.
        if (std::abs(branes + plane) > 1e-6 * scale)
            return UncancelledTadpole{m, branes + plane, branes, plane};
    }
    return std::nullopt;
}

int checkTadpoleSolution(int* LoopOut) {
    LoopOut[TadpoleEquations.Ncol - 1] = 1;
    return CheckTadpoleEquations(LoopOut);
}

int getTadcols() {
    const int code = getTadpoleEquations();
    return code < 0 ? code : TadpoleEquations.Ncol;
}

namespace {

void listTadpoleEquations(int lbl) {
    const EquationData& ED = TadpoleEquations;
    if (lbl >= ED.OrigEq + ED.IndEq) {
        Alert("printTadpoleEquations", 0, 100302, "Equation %d out of range", lbl);
        return;
    }
    int from = lbl, to = lbl + 1;
    if (lbl == -1) {
        from = 0;
        to = ED.OrigEq;
    } else if (lbl == -2) {
        from = ED.OrigEq;
        to = ED.OrigEq + ED.IndEq;
    }
    std::fflush(stdout);
    Print("Tadpole equations: min %d, max %d\n", from, to);
    // Rows of thousands of columns: a stop ends the listing at the next row.
    for (int r = from; r < to && r < ED.OrigEq + ED.IndEq && !stopSignal; r++) {
        const int origin = r < ED.OrigEq ? RowOrigin[static_cast<std::size_t>(r)] : -1;
        Print("Eqn %3d (from massless ishibashi label %3d) \n", r, origin);
        printRow(row(r), ED.Ncol);
    }
    if (lbl == -1 && ED.IndEq > 0 && !stopSignal) {
        Print("Independent equations:\n");
        for (int r = 0; r < ED.IndEq && !stopSignal; r++) {
            Print("Eqn %d\n", r);
            printRow(row(ED.OrigEq + r), ED.Ncol);
        }
    }
}

} // namespace

void printTadpoleEquations(int lbl) {
    if (getTadpoleEquations() < 0) {
        if (Inconsistent)
            Print("The tadpole equations are inconsistent: no multiplicities solve them\n");
        // Rows that are all there, and that the user may want to see to find out why.
        if (Unbounded && !stopSignal) {
            listTadpoleEquations(lbl);
            Print("No non-negative multiplicities satisfy equation 0: the tadpole equations have "
                  "no solution\n");
        }
        return;
    }
    listTadpoleEquations(lbl);
}

EquationData* getTadpoleEquationPointer() {
    return &TadpoleEquations;
}
bool tadpoleEquationsWhole() {
    return SystemWhole;
}
int getNumberOfLoopVariables() {
    return TadpoleEquations.Ncol - 1;
}
const int* getActiveEquations() {
    return ActiveEquations.data();
}
const int* getCPToLoop() {
    return CPToLoop.data();
}
const int* getLoopToCP() {
    return LoopToCP.data();
}
const int* getSolutionGroupTypes() {
    return SolutionGroupTypes.data();
}
int convertLoopLabelToCPLabel(int i) {
    return LoopToCP[static_cast<std::size_t>(i)];
}
std::span<const double> keptBraneTensions() {
    const BulkInvariant* BI = *getCurrentBulk();
    if (!BI || !BI->simpleCurrentInvariant)
        return {};
    const std::array<int, 4> key{QueryCFT(), QueryTensor(), QueryBulkInvariant(),
                                 tadpole::parameter("Use_orbits")};
    const auto n = static_cast<std::size_t>(std::max(TotalBoundaries(), 0));
    if (key != TensionsFor || BI != TensionsBulk || Tensions.size() != n) {
        Tensions.resize(n);
        for (std::size_t x = 0; x < n; x++) {
            double im = 0;
            getCurrentReflectionCoefficient(0, static_cast<int>(x), &Tensions[x], &im);
        }
        TensionsFor = key;
        TensionsBulk = BI;
    }
    return Tensions;
}

int getTadpoleEquationCounter() {
    return TadpoleEquationCounter;
}

void tadpole::advanceEquationCounter() {
    TadpoleEquationCounter++;
}

int tadpole::rowsTakenOver() {
    return RowsTakenOver;
}

bool tadpole::reductionTakenOver() {
    return ReductionTakenOver;
}
