// Diagonal sectors of a brane with its orientifold image: annulus, Moebius sum and adjoints, kept
// per orientifold in bytes; the rank-two tensor tables of the searches; the brane scan.
#include "string/IntersectionsInternal.h"

#include "base/Error.h"
#include "base/FileWrites.h"
#include "base/Output.h"
#include "base/SystemUtility.h"
#include "base/Terminal.h"
#include "boundary/CrossBound.h"
#include "modular/Invariants.h"
#include "modular/Modular.h"
#include "numeric/MathUtility.h"
#include "string/SearchPreselection.h"
#include "string/SearchSetup.h"
#include "string/StringTheory.h"
#include "tensor/Coset.h"

#include <climits>
#include <complex>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

using Complex = std::complex<double>;

namespace {

using intersections::NotIntegral;
using intersections::Unknown;

std::vector<Complex> Pfac;
int MoebiusInitiated = -3;
// The bulk generation and the orientifold choice a record's kept values were made under.
struct RecordStamp {
    int bulk = -10, choice = -10;
    bool holds(const OrientifoldInfo* OI) const {
        return bulk == QueryBulkInvariant() && choice == OI->OrientifoldNr;
    }
    // Whether they were made under others; the present ones are taken from now on.
    bool renew(const OrientifoldInfo* OI) {
        if (holds(OI))
            return false;
        bulk = QueryBulkInvariant();
        choice = OI->OrientifoldNr;
        return true;
    }
};

// What each record's byte caches were made under: a record kept across a change of invariant, or
// whose choice was edited since, must not answer from them.
std::map<const OrientifoldInfo*, RecordStamp> DiagonalsFor;

// Vacuum Moebius coefficients per record; the quartet construction asks for the same ones pair
// after pair.
struct VacuumMoebii {
    RecordStamp stamp;
    std::vector<int> values;
};
std::map<const OrientifoldInfo*, VacuumMoebii> KeptMoebii;
constexpr int NotKept = INT_MIN;

// The rank-two tensor tables: status (-2 unknown, -1 chiral, 0 not), annulus and Moebius per
// (boundary, orientifold of non-zero tension), and the adjoints per boundary.
std::vector<int> TensorStatus, TensorAnnulus, TensorMoebius, TensorAdjoint;
int TensorOri = 0;
bool MoebiusPrepared = false;

std::size_t at(long long i) {
    return static_cast<std::size_t>(i);
}

OrientifoldInfo* listEntry(int ori) {
    return getSearchData()->OI[ori];
}

const int* conjugatesOf(OrientifoldInfo* OI) {
    if (OI->ConjugatesAvailable != OI->OrientifoldNr)
        loadOrientifoldConjugates(OI, 0);
    return OI->Conjugates.X;
}

int intersection(int a, int b, int* chir) {
    return ComputeIntersectionEntry(a, b, chir);
}

// I(a, a) per boundary under the bulk generation it was computed for: each orientifold's
// diagonal sectors ask for it. A sum that was not integral is not kept, so that it is reported
// again where it is asked for again.
struct SelfIntersections {
    int bulk = -10;
    std::vector<int> values;
    std::vector<char> known;
};
SelfIntersections Selves;

int selfIntersection(int a) {
    const int B = TotalBoundaries();
    if (Selves.bulk != QueryBulkInvariant() || static_cast<int>(Selves.known.size()) != B) {
        Selves.bulk = QueryBulkInvariant();
        Selves.values.assign(at(B), 0);
        Selves.known.assign(at(B), 0);
    }
    int unused = 0;
    if (a < 0 || a >= B)
        return intersection(a, a, &unused);
    if (!Selves.known[at(a)]) {
        Selves.values[at(a)] = intersection(a, a, &unused);
        Selves.known[at(a)] = Selves.values[at(a)] != NotIntegral;
    }
    return Selves.values[at(a)];
}

// On large products the crosscap coefficients of the selected record from rows of P made factor
// by factor, per record and bulk generation: loaded the plain way, each is a sum over P elements
// that each cost a sum over all fields. Equal to the loaded ones only to rounding, which the
// rounded sums allow; null where the rows cannot be made.
struct FactorCrosscaps {
    RecordStamp stamp;
    bool made = false;
    std::vector<Complex> values;
};
std::map<const OrientifoldInfo*, FactorCrosscaps> KeptCrosscaps;

const std::vector<Complex>* factorCrosscaps(OrientifoldInfo* OI) {
    if (getTotalPrimaries() < crossbound::factorRowMinimum())
        return nullptr;
    FactorCrosscaps& kept = KeptCrosscaps[OI];
    if (kept.stamp.renew(OI))
        kept.made =
            crossbound::crosscapRowFromFactors(kept.values) && kept.values.size() == Pfac.size();
    return kept.made ? &kept.values : nullptr;
}

// The crosscap coefficients times Pfac, per Ishibashi label.
std::vector<Complex> crosscapWeights(const std::vector<Complex>& crosscaps) {
    std::vector<Complex> w(Pfac.size());
    for (std::size_t m = 0; m < Pfac.size(); m++)
        w[m] = crosscaps[m] * Pfac[m];
    return w;
}

// With the factor crosscaps, the unrounded sums of whole boundary orbits, per record and bulk
// generation: the class analysis asks for nearly every member, and one column of S serves them
// all. Rounded only when asked, so that a sum that is not integral is reported where it is used.
struct OrbitMoebii {
    RecordStamp stamp;
    std::vector<Complex> weights; // crosscap times Pfac per Ishibashi label
    std::vector<Complex> sums;
    std::vector<char> known;
};
std::map<const OrientifoldInfo*, OrbitMoebii> KeptOrbitSums;

// The unrounded M(a) from its orbit's sums; false where the orbit cannot give it.
bool orbitSum(OrientifoldInfo* OI, const std::vector<Complex>& crosscaps, int a, Complex* z) {
    OrbitMoebii& kept = KeptOrbitSums[OI];
    const int B = TotalBoundaries();
    if (kept.stamp.renew(OI) || static_cast<int>(kept.known.size()) != B) {
        kept.weights = crosscapWeights(crosscaps);
        kept.sums.assign(at(B), Complex());
        kept.known.assign(at(B), 0);
    }
    if (a < 0 || a >= B)
        return false;
    if (!kept.known[at(a)]) {
        std::vector<std::pair<int, Complex>> members;
        if (!crossbound::flippedOrbitSums(a, kept.weights, members))
            return false;
        for (const auto& [b, sum] : members)
            if (b >= 0 && b < B) {
                kept.sums[at(b)] = sum;
                kept.known[at(b)] = 1;
            }
        if (!kept.known[at(a)])
            return false;
    }
    *z = kept.sums[at(a)];
    return true;
}

// With the factor crosscaps and no orbit sums, the weights crosscap times Pfac moved onto the
// unflipped labels, per record and bulk generation: M(a) is then one pass over a's kept row,
// which a's intersections have just made, where a flipped row would be made and summed after.
struct RowMoebii {
    RecordStamp stamp;
    bool made = false;
    std::vector<Complex> weights;
};
std::map<const OrientifoldInfo*, RowMoebii> KeptRowWeights;

// The unrounded M(a) from a's kept row; false where that row is not made from the factors.
bool rowSum(OrientifoldInfo* OI, const std::vector<Complex>& crosscaps, int a, Complex* z) {
    RowMoebii& kept = KeptRowWeights[OI];
    if (kept.stamp.renew(OI))
        kept.made = crossbound::flippedWeights(crosscapWeights(crosscaps), kept.weights);
    return kept.made && crossbound::keptRowSum(a, kept.weights, z);
}

// The unrounded M(a) term by term over the Ishibashi labels, with the crosscap coefficients
// of the factors where given.
Complex labelSum(int a, const std::vector<Complex>* crosscaps) {
    Complex z;
    const int NI = static_cast<int>(Pfac.size());
    for (int i = 0; i < NI; i++) {
        double rr = 0, ri = 0, ur = 0, ui = 0;
        getCurrentReflectionCoefficientFlipped(i, a, &rr, &ri);
        if (crosscaps) {
            ur = (*crosscaps)[at(i)].real();
            ui = (*crosscaps)[at(i)].imag();
        } else {
            getCurrentCrosscapCoefficient(i, 0, &ur, &ui);
        }
        z += Complex(rr, ri) * Complex(ur, ui) * Pfac[at(i)];
    }
    return z;
}

// M(a) on the record OI; the caller's current orientifold is current again afterwards.
int moebiusSum(OrientifoldInfo* OI, int a) {
    if (InitMoebiusSum() != 0)
        return NotIntegral;
    OrientifoldInfo* caller = getCurrentOrientifold();
    setSelectedOrientifold(OI);
    const std::vector<Complex>* crosscaps = factorCrosscaps(OI);
    Complex z;
    if (!crosscaps || (!orbitSum(OI, *crosscaps, a, &z) && !rowSum(OI, *crosscaps, a, &z)))
        z = labelSum(a, crosscaps);
    if (OI->Tension < 0)
        z = Complex(-z.real(), z.imag());
    setSelectedOrientifold(caller);
    return ComplexToInt(z.real(), z.imag());
}

bool cachesMade(const OrientifoldInfo* OI) {
    auto found = DiagonalsFor.find(OI);
    return OI->Chirality && found != DiagonalsFor.end() && found->second.holds(OI);
}

// False when a stop left the conjugates unmade: then nothing is made.
bool makeCaches(OrientifoldInfo* OI) {
    // Loaded first: the sign flip of a negative tension, on loading, renews the choice.
    conjugatesOf(OI);
    if (stopSignal)
        return false;
    const int B = getSearchData()->Bnd;
    OI->Diagonals.reserve(5 * B);
    signed char* X = OI->Diagonals.X;
    OI->Chirality = X;
    OI->Annuli = X + B;
    OI->Moebii = X + 2 * B;
    OI->Adjoints = X + 3 * B;
    OI->Anomalous = X + 4 * B;
    for (int i = 0; i < 4 * B; i++)
        X[i] = Unknown;
    DiagonalsFor[OI].renew(OI);
    return true;
}

// Sums that a stop cut short are no values: nothing of a and its image is kept then (the marker
// of a stopped sum reads as a count, and two sums of which one was cut differ), and the next
// look-up makes them whole.
void storeDiagonal(OrientifoldInfo* OI, int a) {
    if (!cachesMade(OI) && !makeCaches(OI))
        return;
    if (OI->Chirality[a] != Unknown)
        return;
    const int ac = conjugatesOf(OI)[a];
    if (stopSignal)
        return;
    int chi = 0;
    const long long Adj = selfIntersection(a);
    const long long A = intersection(a, ac, &chi);
    const long long M = A == 0 ? 0 : moebiusSum(OI, a);
    // A sum that was not integral leaves both the chirality and the partner's annulus unknown.
    const long long Ac = A == NotIntegral || chi == NotIntegral ? NotIntegral : A - chi;
    const long long Mc = ac == a ? M : Ac == 0 ? 0 : moebiusSum(OI, ac);
    if (stopSignal)
        return;
    storeCharacterEntry(&OI->Annuli[a], A == NotIntegral ? Unknown : A);
    storeCharacterEntry(&OI->Adjoints[a], Adj == NotIntegral ? Unknown : Adj);
    storeCharacterEntry(&OI->Moebii[a], M == NotIntegral ? Unknown : M);
    OI->Chirality[a] = chi != 0 ? 1 : 0;
    if (ac == a)
        return;
    storeCharacterEntry(&OI->Annuli[ac], Ac == NotIntegral ? Unknown : Ac);
    storeCharacterEntry(&OI->Adjoints[ac], Adj == NotIntegral ? Unknown : Adj);
    storeCharacterEntry(&OI->Moebii[ac], Mc == NotIntegral ? Unknown : Mc);
    OI->Chirality[ac] = chi != 0 ? 1 : 0;
    if (M != Mc)
        OI->Chirality[a] = OI->Chirality[ac] = 1;
}

// Whether a's entries are kept; after a stop they may not be.
bool ensureDiagonal(OrientifoldInfo* OI, int a) {
    if (!cachesMade(OI) || OI->Chirality[a] == Unknown)
        storeDiagonal(OI, a);
    return cachesMade(OI) && OI->Chirality[a] != Unknown;
}

// An entry of a: the kept one where a's sectors are kept (kept, from ensureDiagonal), else
// computed; while a stop is requested one not kept is StoppedAmplitude (the conjugates may not be
// made, and a stopped Moebius sum has no value).
int adjointsOf(OrientifoldInfo* OI, int a, bool kept) {
    return kept && OI->Adjoints[a] != Unknown ? OI->Adjoints[a] : selfIntersection(a);
}

int annulusOf(OrientifoldInfo* OI, int a, bool kept) {
    if (kept && OI->Annuli[a] != Unknown)
        return OI->Annuli[a];
    if (stopSignal)
        return StoppedAmplitude;
    int unused = 0;
    return intersection(a, conjugatesOf(OI)[a], &unused);
}

int moebiusOf(OrientifoldInfo* OI, int a, bool kept) {
    if (kept && OI->Moebii[a] != Unknown)
        return OI->Moebii[a];
    return stopSignal ? StoppedAmplitude : moebiusSum(OI, a);
}

// One entry of a on list entry ori; 0 where the sums are not prepared.
int sectorEntry(const char* routine, int ori, int a, int (*entry)(OrientifoldInfo*, int, bool)) {
    if (!intersections::sumsReady(routine))
        return 0;
    OrientifoldInfo* OI = listEntry(ori);
    return entry(OI, a, ensureDiagonal(OI, a));
}

void diagonalInfo(OrientifoldInfo* OI, int a, int* A, int* M, int* Adj) {
    const bool kept = ensureDiagonal(OI, a);
    *Adj = adjointsOf(OI, a, kept);
    *M = moebiusOf(OI, a, kept);
    *A = annulusOf(OI, a, kept);
}

} // namespace

namespace intersections {

int diagonalChirality(OrientifoldInfo* OI, int a) {
    if (!sumsReady("getDiagonalChirality"))
        return 0;
    return ensureDiagonal(OI, a) ? OI->Chirality[a] : 0;
}

} // namespace intersections

int InitMoebiusSum() {
    if (MoebiusInitiated == QueryBulkInvariant())
        return 0;
    if (intersections::weightsPerIshibashi("Initializing moebius sum computation", compP, Pfac))
        return 4;
    MoebiusInitiated = QueryBulkInvariant();
    writePOrbits();
    return 0;
}

int keptVacuumMoebius(OrientifoldInfo* OI, int a) {
    if (!OI)
        return getMoebius(0, a);
    VacuumMoebii& kept = KeptMoebii[OI];
    const int labels = TotalBoundaries();
    if (kept.stamp.renew(OI) || static_cast<int>(kept.values.size()) != labels)
        kept.values.assign(at(labels), NotKept);
    if (a < 0 || a >= labels)
        return getMoebius(0, a);
    int& M = kept.values[at(a)];
    // A stopped sum is no value.
    if (M == NotKept) {
        const int m = getMoebius(0, a);
        if (m == StoppedAmplitude)
            return m;
        M = m;
    }
    return M;
}

int ComputeMoebiusSum(int ori, int a) {
    if (!intersections::sumsReady("ComputeMoebiusSum"))
        return 0;
    return moebiusSum(listEntry(ori), a);
}

void storeDiagonalInformation(int ori, int a) {
    if (intersections::sumsReady("storeDiagonalInformation"))
        storeDiagonal(listEntry(ori), a);
}

int getDiagonalChirality(int ori, int a) {
    if (!intersections::sumsReady("getDiagonalChirality"))
        return 0;
    return intersections::diagonalChirality(listEntry(ori), a);
}

int getAdjoints(int ori, int a) {
    return sectorEntry("getAdjoints", ori, a, adjointsOf);
}

int getDiagonalAnnulus(int ori, int a) {
    return sectorEntry("getDiagonalAnnulus", ori, a, annulusOf);
}

int getMoebiusSum(int ori, int a) {
    return sectorEntry("getMoebiusSum", ori, a, moebiusOf);
}

void getDiagonalInfo(int ori, int a, int* A, int* M, int* Adj) {
    *A = *M = *Adj = 0;
    if (intersections::sumsReady("getDiagonalInfo"))
        diagonalInfo(listEntry(ori), a, A, M, Adj);
}

// ============================================================ Rank-two tensors

int CheckChirality(int a, int i, int mode, int* Ann, int* Moeb, int* Adj) {
    SearchData* SD = getSearchData();
    if (mode == 0) {
        TensorOri = SD->Ori_eff;
        const std::size_t n = at(static_cast<long long>(SD->Bnd) * TensorOri);
        TensorStatus.assign(n, -2);
        TensorAnnulus.assign(n, 0);
        TensorMoebius.assign(n, 0);
        TensorAdjoint.assign(at(SD->Bnd), -1);
        MoebiusPrepared = false;
        return 0;
    }
    if (a < 0 || i < 0 || i >= TensorOri || at(a) >= TensorAdjoint.size()) {
        Alert("CheckChirality", 1, 212404, "Rank-2 tables not prepared for (%d,%d)", a, i);
        return -3;
    }
    const std::size_t e = at(static_cast<long long>(a) * TensorOri + i);
    const auto chiralRequest = [&] {
        Alert("CheckChirality", 0, 212404, "Moebius amplitude requested for chiral rank-2 fields");
        return -3;
    };
    const auto adjoint = [&] {
        if (TensorAdjoint[at(a)] == -1) {
            int unused = 0;
            TensorAdjoint[at(a)] = intersection(a, a, &unused);
        }
        return TensorAdjoint[at(a)];
    };
    const int s = TensorStatus[e];
    if (s != -2 && mode == 1)
        return s;
    if (s != -2 && mode == 2) {
        if (s == -1)
            return chiralRequest();
        *Ann = TensorAnnulus[e];
        *Moeb = TensorMoebius[e];
        *Adj = adjoint();
        return 0;
    }
    if (!intersections::sumsReady("CheckChirality"))
        return 0;
    OrientifoldInfo* OI = listEntry(i);
    const int ac = conjugatesOf(OI)[a];
    int chi = 0;
    const int A = intersection(a, ac, &chi);
    if (chi != 0) {
        TensorStatus[e] = -1;
        return mode == 2 ? chiralRequest() : -1;
    }
    if (A == 0) {
        TensorStatus[e] = 0;
        TensorAnnulus[e] = TensorMoebius[e] = 0;
        *Ann = *Moeb = 0;
        *Adj = adjoint();
        return 0;
    }
    if (!intersections::parameter("SM_search check_moebius"))
        return mode == 1 ? 0 : -4;
    if (!MoebiusPrepared) {
        InitMoebiusSum();
        MoebiusPrepared = true;
    }
    const long long M1 = moebiusSum(OI, a), M2 = moebiusSum(OI, ac);
    // Sums that a stop cut short are neither judged nor kept.
    if (stopSignal)
        return mode == 1 ? 0 : -4;
    const auto fits = [A](long long M) { return A >= std::llabs(M) && (A - M) % 2 == 0; };
    if (!fits(M1) || !fits(M2))
        Alert("CheckChirality", 2, 212404,
              "Annulus/Moebius sum problem: A1=%d, M1=%d, A2=%d, M2=%d", A, static_cast<int>(M1), A,
              static_cast<int>(M2));
    if (M1 != M2) {
        TensorStatus[e] = -1;
        return mode == 2 ? chiralRequest() : -1;
    }
    TensorStatus[e] = 0;
    TensorAnnulus[e] = *Ann = A;
    TensorMoebius[e] = *Moeb = static_cast<int>(M1);
    *Adj = adjoint();
    return 0;
}

// ============================================================ The brane scan

namespace {

// The lines of one orientifold's brane file; false when a stop cut them short.
bool writeBraneLines(FILE* f, int ori, int boundaries) {
    OrientifoldInfo* OI = listEntry(ori);
    const int* conj = conjugatesOf(OI);
    const bool orbits = CrossBoundOrbitsAvailable() != 0;
    LoopProgress progress("Scanning boundaries", boundaries);
    for (int a = 0; a < boundaries; a++) {
        if (progress.step())
            return false;
        const int ac = conj[a];
        if (ac < a)
            continue;
        int Aa = 0, Ma = 0, Adja = 0, Ac = 0, Mc = 0, Adjc = 0;
        diagonalInfo(OI, a, &Aa, &Ma, &Adja);
        diagonalInfo(OI, ac, &Ac, &Mc, &Adjc);
        // A line of sums that a stop cut short is not written.
        if (stopSignal)
            return false;
        // Each half truncates toward zero before the difference is taken; 64 bits, since a sum
        // that was not integral stands as 2147483647.
        const long long sym = (0LL + Aa + Ma) / 2 - (0LL + Ac + Mc) / 2;
        const long long anti = (0LL + Aa - Ma) / 2 - (0LL + Ac - Mc) / 2;
        std::fprintf(f, "%5d %5d %5d %5d %5lld %5lld %5d %5d %5d %5d %5d\n", a, ac,
                     orbits ? getBoundaryOrbitStart(a) : a, OI->GroupTypes[a], sym, anti, Adja, Aa,
                     Ac, Ma, Mc);
    }
    return true;
}

} // namespace

int BraneScan() {
    // A theory not read as a superstring is refused as the searches refuse it, before its folder.
    if (refuseWithoutSuperstring())
        return 1;
    // A folder that cannot be had is refused before the work.
    const char* folder = checkedOutputDir("BraneScan");
    if (!folder)
        return 1;
    const std::string dir = std::string(folder) + "E" + std::to_string(fileIdentifier());
    // A command of every mode: the labels may not be there yet. A stop at any step of the set-up
    // ends the scan without a message of its own.
    if (initializeOpenString() != 0)
        return stopSignal ? 0 : 1;
    if (InitIntersection() != 0) {
        if (stopSignal)
            return 0;
        reportTypeIIBError(intersections::failureReason());
        return 1;
    }
    int total = 0, P = 0;
    getPositiveTensionOrientifolds(&total, &P);
    SearchData* SD = stopSignal ? nullptr : initStandardModelSearch();
    if (!SD) {
        if (stopSignal)
            return 0;
        reportTypeIIBError(0);
        return 1;
    }
    std::printf("N_ori=%d; Boundaries: %d\n", P, SD->Bnd);
    std::fflush(stdout);
    // Without an orientifold list nothing is written: a job must not take the scan for done.
    if (SD->Ori == 0) {
        reportNotDone("Nothing scanned", "BraneScan", 1,
                      "This invariant has no orientifold list to scan (an exceptional invariant "
                      "has none); nothing is scanned");
        return 0;
    }
    // The scan is of the orientifolds of positive tension: of none, it is done, as a search over
    // them is, but says why it wrote nothing.
    if (P < 1) {
        Print("None of the %d orientifolds of this invariant has positive tension: no file is "
              "written\n",
              total);
        return 0;
    }
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    // Once a file is written, a failure leaves the scan part done.
    std::optional<NamedBackgroundEnd> begun;
    for (int ori = 0; ori < P; ori++) {
        if (ori == 1)
            begun.emplace("Scan not completed");
        const std::string name = dir + "/MIPF_" +
                                 std::to_string(MIPFIdentifier(*getCurrentBulk())) + "_" +
                                 std::to_string(ori) + ".branes";
        // A file is replaced only when it is whole: a stop or a full disk leaves the one before.
        WholeFile file(name, WholeMode::Replace);
        if (!file.stream()) {
            reportFailedWrite("BraneScan", 0, name, file.error());
            return 1;
        }
        std::printf("Writing %s\n", name.c_str());
        std::fflush(stdout);
        if (!writeBraneLines(file.stream(), ori, SD->Bnd))
            return 0;
        if (file.close() != 0) {
            reportFailedWrite("BraneScan", 0, name, file.error());
            return 1;
        }
    }
    return 0;
}
