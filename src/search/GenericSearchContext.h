// What the generic search's stages share: the chain in hand (the stacks a, b, c, d, their
// multiplicities, counts and hypercharge), the theory as the chain asks about it, the parameters
// the chain reads and the record of the run. The chain reads the theory only through a
// GenericSearchContext, so that it runs unchanged on a small hand-made context; the driver binds
// the context of the current bulk invariant and orientifold.
#pragma once

#include <complex>
#include <cstdio>

// The chain in hand: the stacks and what every stage of the search finds out about them.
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
    // The annulus and Moebius counts of x with its image, and its adjoints. While a stop is
    // requested they are no counts: the chain hears the stop before it reads them.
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
    // The theory-specific lines of printCPD: orientation data and tension lines, and the
    // open-sector analysis with the charge table.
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

// Search-wide state of one run, with the chain in hand.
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
    // Set when the candidate limit ("SM_search maxconf") left chains untried.
    int cut = 0;
    FILE* preModels = nullptr;
    // The error of the write to ".pre_models" that failed; the search stopped at it.
    int preModelsError = 0;
    // Boundaries tried by each link (a, b, c, d), for the speed figures.
    long long nodes[4] = {};
    // CPU seconds of the numbering and of the model scan a search ends with, likewise.
    double numberingSeconds = 0, scanSeconds = 0;
    // The stages take it as an argument; the entries from outside (the driver, the scans' tadpole
    // callbacks, the browser) start from here.
    SMinfo chain;
};
GenericSearchRun& genericSearchRun();
