// Chiral intersections of boundaries: the oriented count I(a,b) of left-handed massless open
// states between branes a and b and the chirality I(a,b) - I(b,a); the boundary classes whose
// members follow from one leader, with a byte cache per class; the diagonal sectors (annulus,
// Moebius sum and adjoints of a brane with its orientifold image); and the brane scan.
//
// The closed-field sums are prepared once per bulk invariant. Every lookup first makes sure they
// (and the classes) belong to the current invariant; when they cannot be prepared it answers 0
// after "Intersections not initialized".
#pragma once

struct ChanPatonData;
struct OrientifoldInfo;

// Returns I(a,b) and sets *chir = I(a,b) - I(b,a).
using INTERSECT = int (*)(int a, int b, int* chir);

// Binds "Super" and "SM_search check_moebius".
void initializeIntersections();

// ---- Preparation and the numbers ----

// 0 ready for the current bulk invariant, 1 not possible ("Super" off, no field contents, a
// supersymmetric search on a theory that is not a Calabi-Yau reading), 4 preparation failed or
// stopped.
int InitIntersection();
// The bulk generation the sums hold for; -3 before any preparation.
int getIntersectionsInitiated();
int ComputeIntersectionWithoutOrbits(int a, int b, int* chir);
int ComputeFastIntersection(int a, int b, int* chir);
// The orbit numbers with the products of the first boundary remembered; a = -1 forgets it.
int ComputeFastIntersection_cached(int a, int b, int* chir);
// The rows of reflection coefficients the cached variant keeps for the leaders of the classes go
// back to the allocator (they are made again if asked for).
void releaseKeptIntersectionRows();
// The routine in force (orbit or plain).
int ComputeIntersectionEntry(int a, int b, int* chir);
// The handler of "Intersect": 1 after the report of a failed preparation; 0 otherwise, also
// when a stop ended the preparation (nothing printed then).
int PrintIntersectionEntry(int a, int b);
// Number of charge classes of the orbit method; 0 under the plain method.
int getChargeClassCount();

// ---- Boundary classes ----
// A class is a leader with its images under the boundary currents and the orientifold
// conjugations; a cache slot keeps, per usable boundary u, the chirality (byte u) and the sum
// I + I^T (byte U + u) of the leader with u; 127 is "unknown".

// The classes of the context's boundaries; -1, the tables left as they were, when the
// conjugates of an orientifold could not be had (a stop).
int getBoundaryClasses();
// The classes and their empty slots, for the sums of the current invariant; the classes stay
// unprepared when the sums or the classes were stopped.
void initBoundaryClassStorage();
int initBoundaryClasses();
int FullIntersectionForClassMember(int a, int b, int* chir);
int ComputeIntersectionForClassMember(int a, int b);
int ComputeOverlapForClassMember(int a, int b);
int ComputeIntersectionUsingTranspose(int b, int a, int* chir);

void incrementBoundaryClassIntersectionPointer();
void resetLastBoundaryClassIntersection();
void keepBoundaryIntersectionData(int cls);
void dumpBoundaryIntersectionData(int cls);
void storeIntersectionData(int slot, int usb, int N1, long long chir);
void freeBoundaryClassIntersectionPointers();
// *x = a inside the byte range, else 127.
void storeCharacterEntry(signed char* x, long long a);

int getLastClass();
int getBoundaryClassSize();
// Three ints per boundary label: leader, current index, orientifold index or -1.
const int* getFullBoundaryOrbits();
int getBoundaryClass(int a);
int getLeadingClassBoundary(int cls);
int getBoundaryClassReality(int cls);
// Bytes of slot s (2U of them); null for a slot without array.
const signed char* getBoundaryClassSlot(int s);

// ---- Brane configurations ----

// Gamma = chir(a, b^c), Delta = chir(a, b) on list entry ori (0 for self-conjugate partners).
void BraneIntersection(int ori, int a, int b, int* Gamma, int* Delta);
// The same rule under the conjugation conj, with chir(x, y) from the routine given.
template <class Chirality>
void braneIntersectionOf(const int* conj, int a, int b, int* Gamma, int* Delta, Chirality chir) {
    const int bc = conj[b];
    *Gamma = 0;
    *Delta = 0;
    if (conj[a] == a) {
        if (b != bc)
            *Gamma = chir(a, bc);
        return;
    }
    *Gamma = chir(a, bc);
    if (b != bc)
        *Delta = chir(a, b);
}
// 1 when some stack, or pair of stacks, of the configuration carries chiral matter.
int checkSolutionChirality(ChanPatonData* CPD);
int GenericSMHiddenIntersection(int a, int ac, int mode, int Nfix, const int* boundaries);
int getChiralSMHiddenIntersection(int i, int a, int ac, int mode);
int ComputeChirality(int a);

// ---- Diagonal sectors and Moebius sums ----

// 0 prepared, 4 stopped by the user.
int InitMoebiusSum();
// M(a) on list entry ori; the caller's current orientifold is current again afterwards.
int ComputeMoebiusSum(int ori, int a);
// The diagonal sectors of a with its image, kept per orientifold record and bulk invariant. Sums
// that a stop cut short are not kept; while a stop is requested a sector not kept is no count:
// StoppedAmplitude for the annulus and the Moebius sum, 0 for the chirality.
void storeDiagonalInformation(int ori, int a);
int getDiagonalChirality(int ori, int a);
int getDiagonalAnnulus(int ori, int a);
int getMoebiusSum(int ori, int a);
int getAdjoints(int ori, int a);
void getDiagonalInfo(int ori, int a, int* A, int* M, int* Adj);
// The vacuum Moebius coefficient getMoebius(0, a) on OI, which must be the current orientifold,
// kept per orientifold record and bulk invariant like the diagonal sectors; a stopped sum is
// StoppedAmplitude and not kept.
int keptVacuumMoebius(OrientifoldInfo* OI, int a);
// Mode 0 (re)makes the rank-two tables; 1 the status (-1 chiral, 0 not); 2 the numbers of a
// non-chiral sector (-3 for a chiral one, -4 without the Moebius check). Sums that a stop cut
// short are not kept: 0 (mode 1) or -4 (mode 2) then.
int CheckChirality(int a, int i, int mode, int* Ann, int* Moeb, int* Adj);
// The handler of "branescan": 0, or 1 when it cannot prepare or a file cannot be written. A stop
// ends it with 0 and without a message; the file it was writing is removed.
int BraneScan();
