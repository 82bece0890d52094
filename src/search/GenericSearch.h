// The generic standard-model search: chains of colour, weak, anti-quark and lepton stacks a, b,
// c, d on one orientifold, their Chan-Paton multiplicities, the hypercharge as a combination of
// the unitary stacks' U(1)s, the count of quarks and leptons it gives, and the candidate records
// written to ".pre_models".
//
// The chain reads the theory only through a GenericSearchContext, so that it runs unchanged on a
// small hand-made context; the driver binds the context of the current bulk invariant and
// orientifold.
#pragma once

#include "numeric/Sorting.h"
#include "numeric/VectorUtility.h"

#include <array>
#include <complex>
#include <cstdio>
#include <string>

// The chain state read and written by every step of the search.
struct SMinfo {
    int boundaries[8] = {}; // a, a^c, b, b^c, c, c^c, d, d^c (d, d^c -1 for three stacks)
    int ori = 0;
    int mults[4] = {};
    int types[4] = {};
    int coefs[4] = {};
    int brane_id[6] = {};
    int T2_determined = 0, T2_eig[2] = {}, T2_mult[2] = {};
    int T3_determined = 0, T3_eig[2] = {}, T3_mult[2] = {};
    int Nbnd = 0;
    int Norm = 0;
    int equiv0 = 0, equiv1 = 0, equiv2 = 0;
    int equiv1Y = 0, equiv2Y = 0;
    double RHS[4] = {};
    int A[4] = {}, S[4] = {};
    int Gamma[6] = {}, Delta[6] = {};
    int quark_doublets[2] = {}, lepton_doublets[2] = {};
    int anti_quarks[4] = {};
    int singlets[3] = {};
    int MasslessVectors = 0;
    int Ycharge_degeneracy = 0;
    int Sol[8] = {};
    int nr = 0;
};

extern SMinfo SM;

// Everything the chain asks about the theory, for the orientifold being searched. Labels are
// boundary labels; the used Ishibashi labels are numbered k = 0 .. usedIshibashiCount()-1.
class GenericSearchContext {
public:
    virtual ~GenericSearchContext() = default;
    virtual int usableCount() = 0;
    virtual int usableLabel(int j) = 0;
    virtual int conjugate(int x) = 0;
    virtual int groupType(int x) = 0;
    // Re R(x, 0).
    virtual double tension(int x) = 0;
    virtual void diagonal(int x, int* Ann, int* Moe, int* Adj) = 0;
    // Gamma_xy and Delta_xy as the chain uses them.
    virtual void intersection(int x, int y, int* Gamma, int* Delta) = 0;
    virtual int maximalCP(int x) = 0;
    // Re of the crosscap coefficient at Ishibashi label 0.
    virtual double crosscap() = 0;
    // Allow and Avoid of the non-supersymmetric search; everything allowed, nothing avoided in
    // the supersymmetric one.
    virtual bool allowed(int) { return true; }
    virtual bool avoided(int) { return false; }
    virtual int usedIshibashiCount() = 0;
    // theta_m = 2 pi n / d of the k-th used label.
    virtual double ishibashiPhase(int k) = 0;
    virtual std::complex<double> reflection(int x, int k) = 0;
    // The tadpole right-hand side the chain's stacks leave.
    virtual double tadpoleRHS(int n, int* vars, int* mults) = 0;
    // 1 when the open spectrum of the chain's stacks has tachyons.
    virtual int tachyonic() { return 0; }
    virtual int fileId() { return 0; }
    virtual int mipfId() { return 0; }
    virtual bool supersymmetric() { return true; }
    // Makes orientifold ori the current one, before a stored model on it is described.
    virtual void selectOrientifold(int) {}
    // The theory-specific lines of printCPD: orientation data and tension lines, and (step 7)
    // the open-sector analysis with the charge table.
    virtual void printOrientation(FILE*) {}
    virtual void printOpenSector(FILE*) {}
};

// The context the search uses; null outside a search. The driver and the tests set it.
void setGenericSearchContext(GenericSearchContext* context);
GenericSearchContext* getGenericSearchContext();

// The parameters the chain reads, bound by initializeSearchSM (tests may set them directly).
struct GenericSearchSettings {
    int Nfamily = 3;
    int maxConf = 1000000000;
    int infoLevel = 0;
    int tadpoleInfo = 0;
};
GenericSearchSettings& genericSearchSettings();

// ---- Chain (brane chain and hypercharge) ----

int findWeakSMBrane();
int findAntiquarkSMBrane();
int findLastSMBrane();
int computeY();
int check_cd_BraneOrdering();
int getTracelessGenerator(int brane, int is1, int is2, int* determined, int* eig, int* mult);
// The first 48 ints of the chain's profile (types to MasslessVectors).
void fillChainProfile(int* v);
int* interChange_c();
int* interChange_d();
// Gathers what the links read of the context's orientifold; called before its colour stacks.
void prepareLinkTables();
// The colour stack a at usable index j is tried and the chain continued from it.
void tryColourStack(int j);

// ---- Counting of quarks and leptons ----

int computeQuarkAndLeptonCharges();
int countQuarksAndLeptons(int prt);
int computeChargeDegeneracy(VectorSpace* Coefs2, int* unknown, int prt);
int mapVarsToSMData(int ori, int* vars, int* mults);
int checkSpectrum(VectorSpace* spectrum);
IntegerList* getChargeList(int factor, int* dependencies, VectorSpace* Coefs2, int* Norm);

// ---- Masses ----

double computeGenericAbelianMasses();
int solveGenericAbelianMasses(VectorSpace* Coefs, VectorSpace* Coefs2, int* unknown);
int countMasslessAbelianVectors(int* Sol);

// ---- Anomalies and solution acceptance ----

struct ChanPatonData;
// The SU(3), SU(2) and Y^3 anomaly rows over the stack U(1)s a..d of a counted particle
// collection (19-int rows).
using AnomalyRow = std::array<int, 4>;
std::array<AnomalyRow, 3> anomalyRows(VectorSpace* spectrum);
int anomalyEquations(VectorSpace* spectrum, int nr);
// The cubic anomalies of the two extra U(1)s over an ordered spectrum (21-int rows).
void extraAnomalySums(VectorSpace* OrderedSpectrum, long long* s1, long long* s2);
void checkExtraAnomalies(VectorSpace* OrderedSpectrum);
// The model scan's tadpole analysis: 1 accepts a solution, 0 rejects it.
int analyseGenericSM(ChanPatonData* CPD);
// The model data file accepted solutions are appended to; empty for none.
void setModelDataFile(const std::string& path);
const std::string& getModelDataFile();
std::string formatLine(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// The part of a solution block both scans print: invariant, orientifold, multiplicities and the
// active stacks (with their conjugates when asked).
std::string solutionStacks(ChanPatonData* CPD, bool withConjugates);
// 1 when the configuration meets the global anomaly conditions; otherwise the status line.
bool globalAnomaliesCancel(ChanPatonData* CPD);

// ---- Model scan ----

// One line of a ".models" or ".analysed" file.
struct ModelLine {
    int nr = 0, code = 0, invariant = 0, ori = 0;
    int labels[4] = {}, mults[4] = {};
    char spectrum[256] = {};
    int status = 0;

    bool read(FILE* in);
    // Model number, orientifold, labels and multiplicities.
    void key(int* k) const;
    // Among the cases an incomplete ".analysed" file lists.
    bool analysed() const;
};

// The tensor-product code and bulk invariant a scan built last, kept across its calls. They
// count only while the theory and invariant built are still current: other commands may build
// others between two scans.
class ScanMemory {
public:
    int code = -1;
    int invariant = -1;
    // The ".analysed" file whose cases the model memory of that invariant holds.
    std::string analysed;
    // At the start of a scan: forgets what is no longer current.
    void forgetStale();
    // At its end, when only the scan itself changed the theory: what is current now is its own.
    void remember();

private:
    int theory = -1, bulk = -1;
};

void ModelScan(const char* filename, int modelnr, int generate_model);
// The step that solves one line for the model scan, giving the line's status; null restores the
// tadpole solver. The benchmark measures the scan's own work per line with a step of its own.
using ModelSolver = int (*)(const ModelLine& line);
void setModelSolver(ModelSolver step);
int BuildCY(int cy);
// Steps that make the tensor product of code cy (its levels already valid) the current theory
// with its simple-current invariants collected with the given switches; installed by the command
// layer.
using TensorProductBuilder = void (*)(int cy, int symmetric, int rejectPermutations);
void setTensorProductBuilder(TensorProductBuilder builder);
// The installed builder run on cy (its levels already valid); false when none is installed.
bool buildTensorProduct(int cy);
// Collects the current product's invariants again when the switches in force differ from those
// the searches in the output folder recorded for invariant `invariant` (without a record:
// symmetric, permutations rejected), so that the invariant's number names the one searched.
void useRecordedCollectionSwitches(int cy, int invariant);
// 1 when the ten-int key (model number, orientifold, labels, multiplicities) is among the
// cases an incomplete ".analysed" file lists.
int isAlreadyAnalysed(const int* key);
// A case just written to the ".analysed" file the memory was read from: not to be solved again.
void rememberAnalysedCase(const int* key);
// The memory of analysed cases emptied, for a scan of another ".analysed" file.
void forgetAnalysedCases();

// ---- Instanton scan ----

int InstantonScan(const char* filename, int modelnr);
// inter[0] -1 clears the requirement of stack letter stack ('a' to 'z'); the pair is kept.
void setInstanton(char stack, const int* inter);
// 1 when stack letter stack has a requirement; its pair in inter either way.
int getInstanton(char stack, int* inter);
// No requirement on any stack (as at start-up).
void resetInstantonRequirements();
int initInstantonScan();
// The instanton scan's tadpole analysis: 1 accepts a solution, 0 rejects it.
int analyseGenericSM_with_instantons(ChanPatonData* CPD);

// ---- Records ----

// Search-wide state of one run.
struct GenericSearchRun {
    int SuccessLevel = 0;
    int PreModelCount = 0;
    int SMCount = 0;
    int FamiliesRequired = 0;
    int last_gsm = -1;
    int last_Y = 0;
    int lastY_nr = 0;
    // Set when a severity-3 inconsistency stopped the search; every link returns at once.
    int stopped = 0;
    FILE* preModels = nullptr;
    // Boundaries tried by each link (a, b, c, d), for the speed figures.
    long long nodes[4] = {};
};
GenericSearchRun& genericSearchRun();
// Starts a run: counters zeroed, the record collection emptied, candidates to preModels.
void startGenericSearchRun(FILE* preModels);
// The records of the run, identified by their first 56 ints (the profile). They are kept
// packed: read a record whole through getGenericSMRecord.
VectorSpace* getGenericSMProfiles();
inline constexpr int GenericSMRecordSize = 86;
// The 86 ints of record r (0-based): 0-55 the profile, 56 the model number, 57 the group's first
// record, 58 the position in the hypercharge group, 59 r + 1, 60-67 the boundaries, 68 ori, 69-73
// equiv0, equiv1, equiv2, equiv1Y, equiv2Y, 74-84 the quark, lepton and singlet counts, 85 the
// first record of the hypercharge group.
void getGenericSMRecord(int r, int* record);
// Sets the model number (position 56) of record r.
void setGenericSMRecordModel(int r, int nr);
int storeSMdata();
void printCPD(FILE* ofp, int nr, int reason);
void writeModelData(FILE* ofp);
// Runs the chain from every colour stack of usable indices first..last-1 on the current context;
// 1 when the candidate limit stopped it (the abort line written), 0 otherwise.
int searchOrientifold(int first, int last);

// ---- Driver ----

void initializeSearchSM();
int FindSM(IntegerList* ORI);
int findTachyonFreeSM(int mode);
// The context of the current bulk invariant on orientifold list entry ori made current, as a
// search binds it (for checks of the theory's own context); null without a search context.
GenericSearchContext* bindGenericSearchTheory(int ori, bool susy);
void setFirstBoundary(int a);
void setLastBoundary(int a);
// analysedFile names the ".analysed" file whose cases are read; null for the current output
// name's. A scan names its own: ".none" and ".models" are then those beside it, and no file is
// moved aside.
int initGenericSearchMemory(int MaxBnd, const char* analysedFile = nullptr);
int checkModelFileCompletion(const char* filename);
// The charge table of the bulk invariant's simple currents on the Nbnd labels.
void checkSMBoundarySymmetries(int Nbnd, int* vars);
// The numbering and the tadpole scan a search ends with: initializeSearchSM installs
// getModelNumbers and ModelScan; without them (null) a search ends after its ".pre_models".
using ModelNumbersHook = void (*)();
using ModelScanHook = void (*)(const char* filename, int modelnr, int generate);
void setModelNumbersHook(ModelNumbersHook hook);
void setModelScanHook(ModelScanHook hook);
// The current model's name as "build cy" set it, written by writeModelData; installed by the
// command layer.
using CurrentCYPrinter = void (*)(FILE* stream);
void setCurrentCYPrinter(CurrentCYPrinter printer);
