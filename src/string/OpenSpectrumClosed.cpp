// The closed string of an orientifold: the bulk invariant's massless (and tachyonic) pairs read
// as space-time representations, symmetrised or antisymmetrised by the Klein bottle.
#include "base/Error.h"
#include "base/Output.h"
#include "base/Parameters.h"
#include "base/Terminal.h"
#include "boundary/CrossBound.h"
#include "modular/Invariants.h"
#include "modular/Modular.h"
#include "store/StringData.h"
#include "string/OpenSpectrumAnalysis.h"
#include "string/StringTheory.h"
#include "tensor/Branching.h"

#include <algorithm>
#include <array>
#include <cstdarg>
#include <string>
#include <vector>

namespace {

// The last closed sector analysed: keyed by bulk invariant and orientifold, since the Klein
// bottle decides the projection.
struct ClosedStamp {
    // Both fields must match for a repeat to count as the same sector. The default -2 pair marks
    // that nothing is remembered, and assigning a fresh ClosedStamp resets it.
    int bulk = -2;
    int orientifold = -2;
};
ClosedStamp lastClosed;
// One count per pattern of OrderRepCount, meaningful only while lastHasCounts is true.
// ClosedSectorAnalysis returns a pointer into this array, so a later analysis overwrites what an
// earlier caller received.
std::array<int, 6> lastCounts{};
bool lastHasCounts = false;
// Accumulator of the current pass: addPair fills it, printPass reads it, and it is cleared before
// each pass. Its counts are doubled multiplicities.
ClosedSectorStore SusyReps;

SUSY_MULTIPLET_PRINTER multipletPrinter = nullptr;

void emit(FILE* ofp, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
// Without a file the text goes to Print through "%s", so that a percent sign in the finished line
// is not read as a format again.
void emit(FILE* ofp, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    const std::string line = formatText(fmt, args);
    va_end(args);
    if (ofp)
        std::fputs(line.c_str(), ofp);
    else
        Print("%s", line.c_str());
}

int infoLevel() {
    return findInternalParameter("String_spectra info_level")
               ? *static_cast<int*>(getIntParPointer("String_spectra info_level"))
               : 0;
}

// The products of one left class range with one right class range, Klein-projected when the
// left and right fields are the same.
void addPair(SusyType* ST, int i, int iprime, int mu, int K) {
    int lmin = 0, lmax = 0, rmin = 0, rmax = 0;
    std::array<int, 6> lm{}, rm{};
    repLimits(i, ST->Left, &lmin, &lmax, lm.data());
    repLimits(iprime, ST->Right, &rmin, &rmax, rm.data());
    // The class range is half open. Field 0 gives r = -1 alone and other fields start at r = 1, so
    // the shift r + 1 keeps the index into lm and rm from going negative; slot 1 stays unused.
    for (int r = lmin; r < lmax; r++) {
        const int m = lm[static_cast<std::size_t>(r + 1)];
        for (int s = rmin; s < rmax; s++) {
            const int n = rm[static_cast<std::size_t>(s + 1)];
            // Unequal classes give one product. Equal classes give two, the +1 and -1 parts, which
            // must be added separately because the Klein bottle weighs them differently.
            if (r != s) {
                SusyReps.add(getSusyRepresentation(r, s, 0, ST), n * m * mu);
            } else if (i != iprime) {
                SusyReps.add(getSusyRepresentation(r, r, 1, ST), n * m * mu);
                SusyReps.add(getSusyRepresentation(r, r, -1, ST), n * m * mu);
            } else {
                // The same field on both sides makes m equal to n. In doubled units, mu = 1, K =
                // 1, m = 2 gives (2 - 1) * 2 = 2 and (2 + 1) * 2 = 6, hence 1 antisymmetric and 3
                // symmetric states after halving. With m = 1 the first is 0 and add drops it.
                SusyReps.add(getSusyRepresentation(r, r, -1, ST), (mu * m - K) * m);
                SusyReps.add(getSusyRepresentation(r, r, 1, ST), (mu * m + K) * m);
            }
        }
    }
}

// False when a stop cut the pass short.
bool collectPass(SusyType* ST, int tachyonic) {
    const BulkInvariant* BI = *getCurrentBulk();
    for (int i = 0; i < BI->Nprimaries; i++) {
        if (!masslessCharacter(i, tachyonic) || !BI->orbits[i])
            continue;
        // Read before the stop test, because a stop during this sum would leave a K that must not
        // enter the projection.
        const int K = getKleinBottle(i);
        if (stopSignal)
            return false;
        const int mu = BI->multiplicity[i];
        for (int p = 0; p < BI->orbitlength[i]; p++) {
            const int j = BI->orbits[i][p];
            // Both partners have to pass the same mass test. K goes along with each pair, but
            // addPair uses it only if the conjugate of j is i itself.
            if (masslessCharacter(j, tachyonic))
                addPair(ST, i, getConjugate(j), mu, K);
        }
    }
    return true;
}

void printPass(SusyType* ST, int st_dim, FILE* ofp, int tachyonic) {
    if (tachyonic)
        emit(ofp,
             SusyReps.size() == 0 ? "No tachyons in closed sector\n" : "!!!!! Tachyons !!!!!\n");
    std::string text(8192, '\0');
    for (int k = 0; k < SusyReps.size(); k++) {
        // Counts are twice the multiplicity: 4 prints as 2, while an odd 3 prints as 3/2 rather
        // than being rounded.
        const int c = SusyReps.count(k);
        if (c % 2 != 0)
            emit(ofp, "Multiplicity: %d/2\n", c);
        else
            emit(ofp, "Multiplicity: %d\n", c / 2);
        printSpaceTimeRep(text.data(), st_dim + 10, st_dim, SusyReps.vector(k), ST->supersymmetric);
        emit(ofp, "%s\n", text.c_str());
    }
}

} // namespace

// Fixes the row width, so it has to run before the first add; rows of different widths cannot
// share the flat array.
void ClosedSectorStore::clear(int size) {
    width = size;
    vectors.clear();
    counts.clear();
}

// Null, zero-count and all-zero representations leave no row. A known vector only raises its
// count, so vectors stay distinct and keep the order of their first appearance.
void ClosedSectorStore::add(const int* rep, int mult) {
    if (!rep || mult == 0 || std::all_of(rep, rep + width, [](int x) { return x == 0; }))
        return;
    for (std::size_t k = 0; k < counts.size(); k++) {
        if (std::equal(rep, rep + width, vectors.begin() + static_cast<long>(k) * width)) {
            counts[k] += mult;
            return;
        }
    }
    vectors.insert(vectors.end(), rep, rep + width);
    counts.push_back(mult);
}

// The layout is all rows, then all counts. OrderRepCount depends on it: with fill rows, the count
// of row v sits at fill * width + v.
std::vector<int> ClosedSectorStore::packed() const {
    std::vector<int> all = vectors;
    all.insert(all.end(), counts.begin(), counts.end());
    return all;
}

// A null printer switches the multiplet output off, since the analysis tests it before the call.
void setSusyMultipletPrinter(SUSY_MULTIPLET_PRINTER printer) {
    multipletPrinter = printer;
}

// Gives the half-open class range [min, max) of field l and its multiplicities, that of class k at
// mults[k + 1]. Slot 1 is not written, so callers zero the array first. A field without class
// information gets zeros, which later makes its products vanish.
void repLimits(int l, ChiralSusyType* CST, int* min, int* max, int* mults) {
    if (l == 0) {
        *min = -1;
        *max = 0;
        mults[0] = 1;
        return;
    }
    *min = 1;
    *max = RepCnt(CST->Type, CST->Rank);
    const int* info = getRepInfo(l);
    for (int k = 1; k < *max && k < 4; k++)
        mults[k + 1] = info ? info[k] : 0;
}

int* OrderRepCount(int* repcnt, int* reps, int st_dim, int fill) {
    if (st_dim != 4) {
        Alert("OrderRepCount", 0, 212404, "This routine should only be called in four dimensions");
        return nullptr;
    }
    // The position of a pattern here is the index of its count in repcnt, so reordering the rows
    // changes what callers read. Only the first four components of a representation are compared.
    static const int patterns[6][4] = {{0, 1, 0, 1}, {1, 1, 0, 0}, {1, 0, 0, 1},
                                       {1, 1, 0, 1}, {0, 1, 0, 0}, {0, 0, 0, 1}};
    const int width = st_dim + 10;
    std::fill(repcnt, repcnt + 6, 0);
    for (int v = 0; v < fill; v++) {
        const int* rep = reps + static_cast<std::ptrdiff_t>(v) * width;
        for (int p = 0; p < 6; p++)
            if (std::equal(rep, rep + 4, patterns[p]))
                repcnt[p] = reps[static_cast<std::ptrdiff_t>(fill) * width + v];
    }
    return repcnt;
}

int* ClosedSectorAnalysis(SusyType* ST, int st_dim, FILE* ofp) {
    const ClosedStamp now{QueryBulkInvariant(), QueryOrientifold()};
    // A repeat prints only a reference to the earlier listing and hands back the counts kept from
    // it, without touching the Klein bottle.
    if (now.bulk == lastClosed.bulk && now.orientifold == lastClosed.orientifold) {
        emit(ofp, "\nClosed sector as above\n\n");
        return lastHasCounts ? lastCounts.data() : nullptr;
    }
    lastClosed = now;
    if (infoLevel() > 0 && multipletPrinter)
        multipletPrinter(ST);
    // The second pass looks for tachyons and is skipped for a supersymmetric string.
    const int passes = isSupersymmetric(ST) ? 1 : 2;
    for (int t = 0; t < passes; t++) {
        SusyReps.clear(st_dim + 10);
        // A stopped pass is no closed sector, to print now or to refer to later.
        if (!collectPass(ST, t)) {
            lastClosed = ClosedStamp{};
            lastHasCounts = false;
            return nullptr;
        }
        printPass(ST, st_dim, ofp, t);
    }
    // Counts exist only for four dimensions; elsewhere there are none, and that is no error.
    if (st_dim == 4) {
        std::vector<int> packed = SusyReps.packed();
        lastHasCounts = OrderRepCount(lastCounts.data(), packed.data(), st_dim, SusyReps.size());
    } else {
        lastHasCounts = false;
    }
    return lastHasCounts ? lastCounts.data() : nullptr;
}

// Makes the next analysis compute and print in full. The old counts may stay, because they are
// returned only after a stamp match.
void forgetClosedSector() {
    lastClosed = ClosedStamp{};
}

int* printClosedSectorInfo(FILE* ofp, int ori) {
    Heterotic* H = getStringSpectrum(0);
    if (!H)
        return nullptr; // no table to take the space-time symmetry from
    // The symmetry is taken for the closed string, 'I', where the open-sector report asks for 'O'.
    SusySides s;
    getSpaceTimeSymmetry(H, &s.ST, 'I');
    const int dim = H->SpaceTimeDim;
    if (ofp) {
        std::fprintf(ofp, ">>>>>>>>> Orientifold nr %d\n", ori);
        setStoredOrientifold(ori);
        printOrientationInfo(getOrientifoldByNumber(ori), ofp);
        std::fprintf(ofp, ">>>>>>>>> Closed sector\n\n");
    } else {
        // Without a file the heading is left out, but the orientifold is still stored first and
        // the analysis still runs, writing through Print.
        setStoredOrientifold(ori);
    }
    return ClosedSectorAnalysis(&s.ST, dim, ofp);
}
