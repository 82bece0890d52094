#include "search/QuartetSolutionFiles.h"

#include "base/Error.h"
#include "base/FileOpening.h"
#include "base/FileWrites.h"
#include "base/Index.h"
#include "base/Output.h"
#include "base/SystemUtility.h"
#include "base/Terminal.h"
#include "boundary/CrossBound.h"
#include "modular/Invariants.h"
#include "modular/Modular.h"
#include "modular/ModularFileNames.h"
#include "numeric/Discrete.h"
#include "numeric/Sorting.h"
#include "numeric/VectorUtility.h"
#include "search/QuartetSearch.h"
#include "search/QuartetSolutionAnalysis.h"
#include "search/QuartetStages.h"
#include "search/QuartetStatistics.h"
#include "search/Quartets.h"
#include "string/Anomalies.h"
#include "string/OpenSpectrum.h"
#include "string/OpenSpectrumAnalysis.h"
#include "string/SearchSetup.h"
#include "string/StringTheory.h"
#include "string/Tadpole.h"
#include "tensor/Branching.h"
#include "tensor/Coset.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <sys/time.h>
#include <unistd.h>

namespace quartet {

namespace {

int SolutionCountPerRun = 0;
// Per profile row of the type in hand, the code its lines in ".msol" give (ProfileStatus: no
// line): a resumed search runs its stages as a search never stopped and writes only the solutions
// of the profiles not on file.
std::vector<int> StageOnFile;
// The orientifold of the last solution block of the solution file, -1 before the first: the next
// block of the same orientifold says its closed sector is "as above", whatever the search set up
// in between, so that a resumed search, which knows only the file, writes what a search never
// stopped writes.
int LastBlockOrientifold = -1;
SolutionAnalysisHook BeforeSolutionAnalysis = nullptr;

std::string outputName(const char* suffix) {
    return getCurrentOutputFileName(suffix);
}

const BulkInvariant* currentBulk() {
    BulkInvariant** current = parameters().CurrentBulk;
    return current ? *current : nullptr;
}

// The cyclic factors of the bulk invariant's simple-current group.
int cyclicFactors() {
    const BulkInvariant* bi = currentBulk();
    return bi && bi->MD && bi->MD->dg ? bi->MD->dg->Mult : 0;
}

std::string line(char c, int n) {
    return std::string(static_cast<std::size_t>(n), c);
}

const std::string HeaderRule = line('-', 49);
const std::string HeaderOpening = "Simple Currents:\n" + HeaderRule + "\n";

// The header of a solution file: the simple currents of the current theory between two rules.
std::string solutionFileHeader() {
    return capturedText([](FILE* f) {
        std::fputs(HeaderOpening.c_str(), f);
        MOD_printSpectrum(0, getTotalCurrents(), f);
        std::fprintf(f, "%s\n", HeaderRule.c_str());
    });
}

// The first solution's bulk-invariant block and every solution block begin with one of these;
// the header's table holds neither.
constexpr std::size_t NoBody = std::string::npos;
std::size_t bodyStart(const std::string& text) {
    const std::size_t bulk = text.find(line('#', 26));
    const std::size_t block = text.find(line('*', 57));
    return std::min(bulk, block);
}

// The text before the first block, read until a block begins or the file ends; false when the
// file cannot be read or no block begins within what a header could take.
bool readHead(FILE* f, std::string* head, std::size_t* body) {
    constexpr std::size_t Chunk = 1 << 16, MostHeader = std::size_t{1} << 26;
    char block[Chunk];
    for (;;) {
        *body = bodyStart(*head);
        if (*body != NoBody)
            return true;
        const std::size_t n = std::fread(block, 1, Chunk, f);
        if (n == 0)
            return !std::ferror(f);
        head->append(block, n);
        if (head->size() > MostHeader)
            return false;
    }
}

bool headerWhole(const std::string& head) {
    return head.size() > HeaderOpening.size() && head.starts_with(HeaderOpening) &&
           head.ends_with(HeaderRule + "\n");
}

const int* conjugatesOf(OrientifoldInfo* OI) {
    if (OI->ConjugatesAvailable != OI->OrientifoldNr)
        loadOrientifoldConjugates(OI, 0);
    return OI->Conjugates.X;
}

int barCode() {
    timeval tv{};
    gettimeofday(&tv, nullptr);
    return static_cast<int>(tv.tv_sec % 1000) * 1000000 + static_cast<int>(tv.tv_usec);
}

void writeMultiplicities(FILE* f, const ChanPatonData* CPD) {
    std::fprintf(f, "%s\n --- Solution (CP multiplicities):          ", line('*', 57).c_str());
    for (int x = 0; x < static_cast<int>(CPD->CPmults.size()); x++)
        if (CPD->CPmults[at(x)] != 0)
            std::fprintf(f, " %d:%d", x, CPD->CPmults[at(x)]);
}

// ---- The solution block ----

void writeLabelMap(FILE* f, const ChanPatonData* CPD) {
    const int* conj = conjugatesOf(CPD->OI);
    std::fprintf(f, "\nGroup factors to CP label map:\n");
    for (int k = 0; k < CPD->Nactive; k++) {
        const int x = CPD->Active[at(k)];
        if (CPD->Types[at(k)] == 0)
            std::fprintf(f, "%d -> (%d,%d)\n", k, x, conj[x]);
        else
            std::fprintf(f, "%d -> %d\n", k, x);
    }
    std::fprintf(f, "\n");
}

void writeRemarks(FILE* f, const int* s, int type) {
    auto zero = [s](std::initializer_list<int> entries) {
        for (int e : entries)
            if (s[e] != 0)
                return false;
        return true;
    };
    if (s[1] == 0)
        std::fprintf(f, "!!!! No additional branes\n");
    if (s[1] == 1)
        std::fprintf(f, "!!!! Only one additional brane\n");
    if (zero({2, 3, 4, 5, 6, 7}))
        std::fprintf(f, "!!!! No mirror quarks and leptons\n");
    if (zero({15, 16}))
        std::fprintf(f, "!!!! No leptoquarks\n");
    if (zero({19, 22, 25, 28}))
        std::fprintf(f, "!!!! No Adjoints\n");
    if (zero({17, 20, 23, 26}))
        std::fprintf(f, "!!!! No Symmetric Tensors\n");
    if (zero({18, 21}) && (s[24] == 0 || (type != 4 && type != 5)))
        std::fprintf(f, "!!!! No Anti-symmetric Tensors\n");
    if (zero({17, 18, 19}))
        std::fprintf(f, "!!!! No SU(3) exotics\n");
    if (zero({20, 21, 22}))
        std::fprintf(f, "!!!! No SU(2) exotics\n");
    if (zero({29, 30, 31, 32}))
        std::fprintf(f, "!!!! No fractional charges\n");
    if (s[11] != 0)
        std::fprintf(f, "!!!! Chiral Higgs: %d\n", s[11] / 2);
    if (s[36] != 0)
        std::fprintf(f, "!!!! Non-zero B-L boson mass\n");
    if (s[70] == 2)
        std::fprintf(f, "!!!! Confining hidden brane group\n");
}

// Items 3 to 10 of the solution block; the result of the quartet block.
int writeSolutionBlock(FILE* f, ChanPatonData* CPD, VectorSpace* ordered, const int* s,
                       Heterotic* H, int bar, const int** repcnt) {
    const CandidateInfo& CI = currentCandidate();
    writeMultiplicities(f, CPD);
    const int braneEQ = writeSMInfoToSolutionFile(f, CPD);
    *repcnt = printClosedSectorInfo(f, CI.ori);
    std::fprintf(f, "\n");
    bufferTadpoleProgressInfo("Writing solution to .hsol and .msol file");
    writeLabelMap(f, CPD);
    // The open spectrum goes through Print: the solution file is the output file meanwhile, and
    // the user's output file and terminal state come back after it.
    {
        PrintRedirect toFile(f);
        SusySides open;
        getSpaceTimeSymmetry(H, &open.ST, 'O');
        PrintOpenSpectrum(ordered, &open.ST, CPD, 1);
        Print("\n");
    }
    for (int k = CPD->Nfix; k < CPD->Nactive; k++)
        if (CPD->equivalences[at(k)] < k)
            std::fprintf(f, "Factor %d is equivalent to factor %d\n", k, CPD->equivalences[at(k)]);
    printSolutionProfile(f, s, getSolutionNumber());
    std::fprintf(f, "Bar code %d\n", bar);
    writeRemarks(f, s, s[0]);
    return braneEQ;
}

[[noreturn]] void localAnomalyFailure(ChanPatonData* CPD, Heterotic* H, SusyType* ST) {
    VectorSpace* ordered = OrderSpectrum(CPD, CollectOpenSectorRepresentations(CPD, 1, ST));
    flushOutput();
    writeMultiplicities(stdout, CPD);
    std::printf("\n");
    SusySides open;
    getSpaceTimeSymmetry(H, &open.ST, 'O');
    PrintOpenSpectrum(ordered, &open.ST, CPD, 1);
    flushOutput();
    std::printf("FATAL: the solution above cancels the global anomalies but leaves a local one: "
                "the data of the search contradict each other, and the program ends\n");
    std::fflush(stdout);
    // An accepted configuration with a local anomaly is an internal inconsistency.
    std::exit(1);
}

// A solution is in both files or in neither: a block whose line could not be written is taken
// back, so that a resumed search writes the two again. True when both were written.
bool writeSolution(const std::string& hsol, const std::string& block, const std::string& line) {
    const FileMark before = markFile(hsol);
    if (const int error = appendWhole(hsol, block))
        return searchFileFailed(hsol, error);
    const std::string msol = searchFileName(".msol");
    if (const int error = appendWhole(msol, line)) {
        if (!restoreFile(before) && searchFilesInPlace())
            Alert("PrintSolutionInfo", 1, 100215,
                  "The last solution block of %s has no line in %s; a resumed search drops it",
                  hsol.c_str(), msol.c_str());
        return searchFileFailed(msol, error);
    }
    // Noted once the block stays: one taken back may take the file it made with it.
    noteSearchFile(hsol);
    noteSearchFile(msol);
    return true;
}

// ---- Reading back ----

// The integers of one line; false when a token is no integer.
bool integersOf(const char* text, std::vector<int>* v) {
    v->clear();
    const char* p = text;
    for (;;) {
        while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r')
            p++;
        if (*p == '\0')
            return true;
        char* end = nullptr;
        errno = 0;
        const long x = std::strtol(p, &end, 10);
        if (end == p || errno != 0 || x < -2147483647L || x > 2147483647L ||
            (*end != '\0' && *end != ' ' && *end != '\t' && *end != '\n' && *end != '\r'))
            return false;
        v->push_back(static_cast<int>(x));
        p = end;
    }
}

constexpr int MinLine = 70;
constexpr int MaxLine = 10000000;

// The first profile row that matches each key of k ints; built once per file.
std::map<std::vector<int>, int> profileKeys(int k) {
    std::map<std::vector<int>, int> keys;
    VectorSpace* P = getProfiles();
    for (int r = 0; r < P->Nfill; r++) {
        const int* row = rowOf(P, r);
        keys.emplace(std::vector<int>(row, row + k), r);
    }
    return keys;
}

int foundCode(const std::vector<int>& v, bool solinfo) {
    if (solinfo)
        return 3;
    switch (v[37]) {
    case 0:
        return 0;
    case 2:
        return 1;
    case 1:
        return 2;
    default:
        return 4;
    }
}

void registerLine(std::vector<int>& v, int type, bool solinfo,
                  const std::map<std::vector<int>, int>& keys) {
    if (v[1] != type)
        return;
    if (v[30] == 0)
        v[37] = 0;
    v[30] = 0;
    // Lines of earlier versions still hold the asymmetry for the Pati-Salam types 13 and 15.
    if (higgsAsymmetryCleared(type))
        v[HiggsAsymmetryEntry + 1] = 0;
    const int k = solinfo ? 29 : 35;
    const auto found = keys.find(std::vector<int>(v.begin() + 1, v.begin() + 1 + k));
    if (found == keys.end())
        return;
    // The search's own solutions stay out of the profile's stage: the stages see it unsolved
    // until they solve it again, as the search never stopped saw it.
    int& stage = solinfo ? rowOf(getProfiles(), found->second)[ProfileStageField]
                         : StageOnFile[at(found->second)];
    stage = std::min(stage, foundCode(v, solinfo));
}

bool atEnd(FILE* f) {
    const int c = std::fgetc(f);
    if (c == EOF)
        return true;
    std::ungetc(c, f);
    return false;
}

// A damaged line is skipped alone: the lines after it were written whole.
void readSolutionFile(FILE* f, const std::string& name, int type, bool solinfo) {
    std::printf("Reading file %s\n", name.c_str());
    const auto keys = profileKeys(solinfo ? 29 : 35);
    std::vector<int> v;
    v.reserve(10000);
    char* text = nullptr;
    std::size_t room = 0;
    for (int number = 1; getline(&text, &room, f) != -1; number++) {
        const bool read = integersOf(text, &v);
        if (read && v.empty())
            continue;
        const int N = read ? v[0] : 0;
        const bool sized = read && N >= MinLine && N <= MaxLine;
        if (!sized || static_cast<int>(v.size()) != N) {
            if (sized && static_cast<int>(v.size()) < N && atEnd(f))
                Alert("registerPreviousSolutions", 0, 100201, "Premature end of solinfo file %s",
                      name.c_str());
            else
                Alert("registerPreviousSolutions", 2, 100201, "Unreadable line %d in %s; skipped",
                      number, name.c_str());
            continue;
        }
        if (v[at(N - 1)] <= 59999)
            Alert("registerPreviousSolutions", 1, 100201, "No version number in solinfo file %s\n",
                  name.c_str());
        registerLine(v, type, solinfo, keys);
    }
    std::free(text);
}

// 1 when the file exists and was read.
bool readIfPresent(const char* suffix, int type) {
    const std::string name = outputName(suffix);
    std::printf("Looking for file %s\n", name.c_str());
    std::string why;
    FILE* f = openTextToRead(name, &why);
    if (!f) {
        // Passed over without a word, the solutions listed there would be searched for as new.
        if (standingAt(name).kind != FileStanding::Absent)
            Alert("registerPreviousSolutions", 3, 100201, "%s %s; not read", name.c_str(),
                  why.c_str());
        return false;
    }
    readSolutionFile(f, name, type, std::string(suffix) == ".solinfo");
    std::fclose(f);
    return true;
}

} // namespace

PrintRedirect::PrintRedirect(FILE* f) : user_(nullptr), terminal_(OutputStatus()) {
    flushOutput();
    std::fflush(f);
    user_ = swapOutputFile(f);
    TerminalOutputOff();
}

PrintRedirect::~PrintRedirect() {
    flushOutput();
    swapOutputFile(user_);
    if (terminal_)
        TerminalOutputOn();
}

int PrintSolutionInfo(ChanPatonData* CPD) {
    // A stop asked for while the solution is written waits for its end: every amplitude would
    // return its stop value meanwhile, and the files get whole blocks and lines only.
    DeferredStop whole;
    bufferTadpoleProgressInfo("#### Solution found");
    storeTadpoleEquations(StoreSolution, CPD->CPmults.data());
    if (!CheckGlobalAnomalies(CPD)) {
        bufferTadpoleProgressInfo("#### Global anomalies violated");
        CheckLocalAnomalies(CPD);
        countGlobalAnomaly();
        return 0;
    }
    // A search whose files could not be written, or are no longer where it began them, takes no
    // more solutions.
    if (!searchFilesInPlace())
        return 0;
    if (BeforeSolutionAnalysis)
        BeforeSolutionAnalysis();
    // Found again by a resumed search: written before the stop.
    if (!state().Fresh && stageOnFile(currentCandidate().SMid) < ProfileStatus)
        return 1;
    SolutionCountPerRun++;
    countSolution();
    Heterotic* H = getStringSpectrum(0);
    // The reading fills the two side records it is given.
    SusySides internal;
    SusyType& ST = internal.ST;
    getSpaceTimeSymmetry(H, &ST, 'I');
    const CandidateInfo& CI = currentCandidate();
    setStoredOrientifold(CI.ori);
    VectorSpace* ordered = OrderSpectrum(CPD, CollectOpenSectorRepresentations(CPD, 1, &ST));
    const bool threeStacks = CI.boundaries[0] == CI.boundaries[6];
    if (threeStacks)
        printVec(CPD->Nactive, CPD->Active.data(), "CP");
    const int* p =
        threeStacks ? SpectrumStatistics2(ordered, CPD) : SpectrumStatistics(ordered, CPD);
    if (!p)
        return 0;
    std::vector<int> s(p, p + profileSize(threeStacks));
    if (!CheckLocalAnomalies(CPD))
        localAnomalyFailure(CPD, H, &ST);
    // The analysis takes a while: files that went meanwhile are found before anything is
    // written.
    if (!searchFilesInPlace())
        return 0;
    const std::string hsol = searchFileName(".hsol");
    std::string block;
    if (checkDir(hsol.c_str()) == -1)
        block = solutionFileHeader();
    if (getSolutionNumber() == 1)
        block += capturedText(printBulkInfo);
    // The closed sector of the block above is referred to, that of any other orientifold is
    // written out; the analysis to refer to is made first where the search moved on since.
    if (CI.ori == LastBlockOrientifold)
        capturedText([&CI](FILE* f) { printClosedSectorInfo(f, CI.ori); });
    else
        forgetClosedSector();
    const int bar = barCode();
    const int* repcnt = nullptr;
    int braneEQ = 0;
    block += capturedText(
        [&](FILE* f) { braneEQ = writeSolutionBlock(f, CPD, ordered, s.data(), H, bar, &repcnt); });
    const std::string line = capturedText([&](FILE* m) {
        writeMsol(m, s.data(), ordered, CPD, braneEQ, bar, getSolutionNumber(), repcnt);
    });
    if (writeSolution(hsol, block, line))
        LastBlockOrientifold = CI.ori;
    return 1;
}

void setBeforeSolutionAnalysis(SolutionAnalysisHook hook) {
    BeforeSolutionAnalysis = hook;
}

void initSolutionFile(const char* fn) {
    if (const int error = appendWhole(fn, solutionFileHeader()))
        searchFileFailed(fn, error);
}

void completeSolutionFile(const char* fn) {
    FILE* in = openTextToRead(fn);
    if (!in)
        return;
    std::string head;
    std::size_t body = NoBody;
    const bool read = readHead(in, &head, &body);
    const std::string before = head.substr(0, std::min(body, head.size()));
    // Only a header of ours that was cut short is made whole; other text is left alone.
    const bool cut = before.starts_with(HeaderOpening) ? !headerWhole(before)
                                                       : HeaderOpening.starts_with(before);
    if (!read || !cut) {
        std::fclose(in);
        return;
    }
    // Replaced whole or not at all, keeping its permissions.
    WholeFile out(fn, WholeMode::Replace);
    int error = out.error();
    if (FILE* f = out.stream()) {
        const std::string header = solutionFileHeader();
        std::fwrite(header.data(), 1, header.size(), f);
        if (body != NoBody) {
            std::fwrite(head.data() + body, 1, head.size() - body, f);
            char block[1 << 16];
            for (std::size_t n;
                 !std::ferror(f) && (n = std::fread(block, 1, sizeof block, in)) > 0;)
                std::fwrite(block, 1, n, f);
        }
        if (std::ferror(in)) {
            error = EIO;
            out.discard();
        } else {
            error = out.close();
        }
    }
    std::fclose(in);
    if (error == 0) {
        noteSearchFile(fn);
        Print("Simple-current table of %s completed\n", fn);
        return;
    }
    // The search goes on only with its files whole.
    searchFileFailed(fn, error);
}

void printBulkInfo(FILE* f) {
    const BulkInvariant* bi = currentBulk();
    const SearchData* SD = state().SD;
    std::fprintf(f, "########################## MIPF INFO ################################\n");
    if (const std::string number = invariantSuffix(bi); !number.empty())
        std::fprintf(f, "Invariant nr. %4s\n", number.c_str());
    std::fprintf(f, "Ishibashis: %5d Orientifolds: %3d\n", SD ? SD->Ishi : 0, SD ? SD->Ori : 0);
    // Without string data the summary is absent.
    const int* h = getHeteroticSpectrumInfo();
    std::fprintf(f, "Heterotic spectrum: (%d,%d,%d)\n", h ? h[1] : -1, h ? h[2] : -1,
                 h ? h[0] : -1);
    const SCData* MD = bi ? bi->MD : nullptr;
    Discrete_Group* dg = MD ? MD->dg : nullptr;
    std::fprintf(f, "Full Group:\n(");
    const int order = dg ? dg->Order : 0;
    for (int g = 0; g < order; g++)
        std::fprintf(f, g + 1 < order ? "%d," : "%d)\n", MD->map[g]);
    if (order == 0)
        std::fprintf(f, ")\n");
    std::fprintf(f, "Basis:\n");
    for (int i = 0; dg && i < dg->Mult; i++)
        std::fprintf(f, "%2d ", DG_basis(dg, i));
    std::fprintf(f, "\n");
    if (MD && MD->sg) {
        std::fprintf(f, "Simple current subgroup generators: ");
        for (int i = 0; i < MD->sg->size; i++)
            std::fprintf(f, "%2d ", MD->sg->gen[i]);
        std::fprintf(f, "\n");
    }
    std::fprintf(f, "Matrix X: \n");
    const int mult = dg ? dg->Mult : 0;
    for (int i = 0; i < mult && MD->Xmatrix; i++) {
        for (int j = 0; j < mult; j++)
            std::fprintf(f, "%2d", MD->Xmatrix[i * mult + j]);
        std::fprintf(f, "\n");
    }
    std::fprintf(f, "%s\n", line('#', 67).c_str());
}

int writeSMInfoToSolutionFile(FILE* f, ChanPatonData*) {
    const CandidateInfo& CI = currentCandidate();
    const auto& B = CI.boundaries;
    const int seq = state().SD ? state().SD->OI[CI.ori]->SequenceNumber : CI.ori;
    std::fprintf(f, "\n%s\n", line('*', 57).c_str());
    switch (CI.type % 6) {
    case 0:
        std::fprintf(f, "Sp-U-type; Boundaries (%d,%d)(%d)(%d,%d)(%d,%d)  >>>>> Orientifold %d\n",
                     B[0], B[1], B[2], B[4], B[5], B[6], B[7], seq);
        break;
    case 1:
        std::fprintf(f, "U-U-type; Boundaries (%d,%d)(%d,%d)(%d,%d)(%d,%d)  >>>>> Orientifold %d\n",
                     B[0], B[1], B[2], B[3], B[4], B[5], B[6], B[7], seq);
        break;
    case 2:
        std::fprintf(f, "Sp-O-type; Boundaries (%d,%d)(%d)(%d)(%d,%d)  >>>>> Orientifold %d\n",
                     B[0], B[1], B[2], B[4], B[6], B[7], seq);
        break;
    case 3:
        std::fprintf(f, "U-O-type; Boundaries (%d,%d)(%d,%d)(%d)(%d,%d)  >>>>> Orientifold %d\n",
                     B[0], B[1], B[2], B[3], B[4], B[6], B[7], seq);
        break;
    case 4:
        std::fprintf(f, "Sp-Sp-type; Boundaries (%d,%d)(%d)(%d)(%d,%d)  >>>>> Orientifold %d\n",
                     B[0], B[1], B[2], B[4], B[6], B[7], seq);
        break;
    default:
        std::fprintf(f, "U-Sp-type; Boundaries (%d,%d)(%d,%d)(%d)(%d,%d)  >>>>> Orientifold %d\n",
                     B[0], B[1], B[2], B[3], B[4], B[6], B[7], seq);
    }
    std::fprintf(f, "U(1) masses: B-L: %15.7f; B: %16.7f; L: %15.7f", CI.MBL, CI.MB, CI.ML);
    if (CI.type % 2 == 1)
        std::fprintf(f, "; PQ %10.3f\n", computeWeakPhotonMass(B[2], CI.ori));
    else
        std::fprintf(f, "\n");
    setStoredOrientifold(CI.ori);
    double re[4], im[4];
    static constexpr const char* texts[] = {"Complex SU(3) coupling", "Complex SU(2) coupling",
                                            "Complex U(1) coupling", "Complex U(1) coupling"};
    for (int k = 0; k < 4; k++) {
        getCurrentReflectionCoefficient(0, B[at(2 * k)], &re[k], &im[k]);
        if (std::fabs(im[k]) > 1e-7)
            Alert("writeSMInfoToSolutionFile", k, 212404, "%s", texts[k]);
    }
    const double tension = state().SD ? std::fabs(state().SD->OI[CI.ori]->Tension) : 0.0;
    std::fprintf(f, "Dilaton couplings: %15.7f %15.7f %15.7f %15.7f | %15.7f\n", re[0], re[1],
                 re[2], re[3], -tension);
    const int* flags = checkBraneEquivalence(B[0], B[2], B[4], B[6], CI.ori);
    static constexpr const char* pairs[] = {"(a,b) ", "(a,c) ", "(a,d) ",
                                            "(b,c) ", "(b,d) ", "(c,d) "};
    int result = 0;
    for (int k = 0; k < 6; k++)
        result |= flags[k] == 1;
    if (result) {
        std::fprintf(f, "Brane equivalences: ");
        for (int k = 0; k < 6; k++)
            if (flags[k] == 1)
                std::fprintf(f, "%s", pairs[k]);
        std::fprintf(f, "\n");
    } else {
        std::fprintf(f, "No SM brane equivalences\n");
    }
    return result;
}

void printSolutionProfile(FILE* f, const int* s, int i) {
    static constexpr const char* groups[] = {
        "U(3) x Sp(2) x U(1) x U(1)", "U(3) x U(2) x U(1) x U(1)",   "U(3) x Sp(2) x O(2) x U(1)",
        "U(3) x U(2) x O(2) x U(1)",  "U(3) x Sp(2) x Sp(2) x U(1)", "U(3) x U(2) x Sp(2) x U(1)"};
    std::fprintf(f, "\nSolution nr. %d; (a,b,c,d)=(%d,%d,%d,%d)\n", i, s[76], s[77], s[78], s[79]);
    std::fprintf(f, "Klein bottle current: %d; Crosscap signs:", s[80]);
    for (int k = 0; k < cyclicFactors(); k++)
        std::fprintf(f, " %2d", s[CrosscapSignEntry + k]);
    const char* group = groups[s[0] % 6];
    if (s[1] == 0) {
        std::fprintf(f, "\nGroup: %s\n", group);
    } else {
        std::fprintf(f, "\nGroup: %s [", group);
        int listed = 0;
        for (int k = 0; k < HiddenCodeEntries && s[39 + k] != 0; k++, listed++) {
            const int c = s[39 + k];
            if (c < 100)
                std::fprintf(f, " x Sp(%d)", c);
            else if (c < 200)
                std::fprintf(f, " x O(%d)", c - 100);
            else if (c < 300)
                std::fprintf(f, " x U(%d)", c - 200);
        }
        // The profile holds the codes of 31 hidden stacks at most.
        if (s[1] > listed)
            std::fprintf(f, " x ... (%d factors) ]\n", s[1] - listed);
        else
            std::fprintf(f, " ]\n");
    }
    std::fprintf(f, "Higgs: (2,1/2)+(2*,1/2)             %2d\n", s[8]);
    std::fprintf(f, "Non-chiral SM matter (Q,U,D,L,E,N): %2d %2d %2d %2d %2d %2d\n", s[2], s[3],
                 s[4], s[5], s[6], s[7]);
    std::fprintf(f, "Adjoints:                           %2d %2d %2d %2d\n", s[19], s[22], s[25],
                 s[28]);
    std::fprintf(f, "Symmetric Tensors:                  %2d %2d %2d %2d\n", s[17], s[20], s[23],
                 s[26]);
    std::fprintf(f, "Anti-Symmetric Tensors:             %2d %2d %2d %2d\n", s[18], s[21], s[24],
                 s[27]);
    std::fprintf(f, "Lepto-quarks: (3,-1/3),(3,2/3)      %2d %2d\n", s[16], s[15]);
    std::fprintf(f, "Non-SM (a,b,c,d)                    %2d %2d %2d %2d\n", s[29], s[30], s[31],
                 s[32]);
    std::fprintf(f, "Hidden (nr. of reps)                %2d (chirality %d)\n", s[33], s[34]);
    if (s[0] % 2 == 1) {
        std::fprintf(f, "SU(2) anomalies (Q,L,H)             %2d %2d %2d\n", s[9], s[10], s[11]);
        std::fprintf(f, "asymmetries     (Q,L,H)             %2d %2d %2d\n", s[12], s[13], s[14]);
    }
    std::fprintf(f, "U(1) boson masses (Y,B-L,B,PQ): %9.4f %9.4f %9.4f %9.4f\n\n", s[35] / 1e6,
                 s[36] / 1e6, s[37] / 1e6, s[38] / 1e6);
    std::fprintf(f, "Tarvik version: %5.4f \n", getProgramVersion());
}

int versionInteger(double version) {
    return static_cast<int>(static_cast<long double>(version) * 10000.0L);
}

std::string msolLine(const std::vector<int>& v) {
    const int n = static_cast<int>(v.size());
    std::string text;
    for (int i = 0; i < n; i++) {
        if (i == 0)
            text += std::to_string(v[0]) + " ";
        else if (i == 1)
            text += std::to_string(v[1]);
        else {
            // Appended piece by piece: a concatenated temporary trips a false -Wrestrict in g++ 12.
            text += ' ';
            text += std::to_string(v[at(i)]);
            if (i == n - 3 || i == n - 2)
                text += "  ";
        }
    }
    return text + "\n";
}

void writeMsol(FILE* f, const int* s, VectorSpace* Reps, ChanPatonData* CPD, int BraneEQ,
               int BarCode, int nr, const int* repcnt) {
    const CandidateInfo& CI = currentCandidate();
    const int Nactive = CPD->Nactive;
    const int Nrep = Reps->Nfill;
    OrientifoldInfo* OI = state().SD ? state().SD->OI[CI.ori] : CPD->OI;
    const int* conj = conjugatesOf(OI);
    int units = 0;
    for (int k = 0; k < Nactive; k++)
        units += CPD->Types[at(k)] == 0;
    const int NCP = Nactive + units;
    const int mult = cyclicFactors();
    std::vector<int> v;
    v.push_back(69 + Nactive + (Nactive + 2) * Nrep + mult + 2 * NCP);
    v.push_back(s[0]);
    v.push_back(s[1] != 0);
    v.insert(v.end(), s + 2, s + 29);
    const bool nonSM = s[29] + s[30] + s[31] + s[32] > 0;
    v.push_back(nonSM);
    v.insert(v.end(), s + 71, s + 76);
    v.push_back(Nactive - 4);
    v.push_back(nonSM ? s[70] : 0);
    v.insert(v.end(), s + 29, s + 39);
    v.push_back(BraneEQ);
    for (int k = 0; k < Nactive; k++)
        v.push_back(CPD->dims[at(k)] + (CPD->Types[at(k)] == 0   ? 200
                                        : CPD->Types[at(k)] == 1 ? 100
                                                                 : 0));
    v.push_back(Nrep);
    const int* order = orderReps(Reps, 4);
    for (int r = 0; r < Nrep; r++) {
        const int* row = rowOf(Reps, order[r]);
        v.insert(v.end(), row, row + Nactive + 1);
        v.push_back(countOf(Reps, order[r]));
    }
    const BulkInvariant* bi = currentBulk();
    v.push_back(static_cast<int>(fileIdentifier()));
    v.push_back(bi ? MIPFIdentifier(bi) : 0);
    v.push_back(0);
    for (int k : {0, 2, 4, 6})
        v.push_back(CI.boundaries[at(k)]);
    v.push_back(CI.ori);
    v.push_back(mult);
    v.push_back(OI->KBC);
    for (int k = 0; k < mult; k++)
        v.push_back(OI->CrosscapSigns[k]);
    v.push_back(NCP);
    for (int k = 0; k < Nactive; k++) {
        const int x = CPD->Active[at(k)];
        v.push_back(x);
        v.push_back(CPD->dims[at(k)]);
        if (CPD->Types[at(k)] == 0) {
            v.push_back(conj[x]);
            v.push_back(CPD->dims[at(k)]);
        }
    }
    for (int k = 1; k <= 5; k++)
        v.push_back(repcnt ? repcnt[k] / 2 : 0);
    v.push_back(BarCode);
    v.push_back(nr);
    v.push_back(versionInteger(getProgramVersion()));
    std::fputs(msolLine(v).c_str(), f);
}

namespace {

// What the lines of ".msol" tell a resumed search: their bar codes (each the third integer from
// the end) and the number its own solutions follow, the largest solution number (the second from
// the end): lines lost or removed from the middle leave numbers a count would give again.
struct ListedSolutions {
    std::set<int> barCodes;
    int lines = 0;
    int last = 0;
};

ListedSolutions listedSolutions(const std::string& msol) {
    ListedSolutions listed;
    std::vector<int> v;
    FileReader in(msol);
    for (std::string text; std::getline(in, text);) {
        if (!integersOf(text.c_str(), &v) || v.size() < 3)
            continue;
        listed.lines++;
        listed.barCodes.insert(v[v.size() - 3]);
        listed.last = std::max({listed.last, listed.lines, v[v.size() - 2]});
    }
    return listed;
}

// Where each solution block of the text starts.
std::vector<std::size_t> blockStarts(const std::string& text) {
    const std::string start = line('*', 57) + "\n --- Solution (CP multiplicities):";
    std::vector<std::size_t> starts;
    for (std::size_t at = text.find(start); at != std::string::npos; at = text.find(start, at + 1))
        if (at == 0 || text[at - 1] == '\n')
            starts.push_back(at);
    return starts;
}

} // namespace

int prepareSolutionFiles(bool resumed) {
    StageOnFile.clear();
    forgetClosedSector();
    LastBlockOrientifold = -1;
    if (!resumed)
        return 0;
    const std::string msol = outputName(".msol");
    const ListedSolutions listed = listedSolutions(msol);
    const std::string hsol = outputName(".hsol");
    const std::string path = convertFileName(hsol.c_str());
    FileReader in(path);
    if (!in)
        return listed.last;
    std::stringstream whole;
    whole << in.rdbuf();
    const std::string text = whole.str();
    const std::vector<std::size_t> starts = blockStarts(text);
    // From the end, the blocks whose bar code no line of ".msol" holds: a process that ended
    // between the two writes, or a line that could not be written.
    std::size_t cut = text.size(), dropped = 0;
    while (dropped < starts.size()) {
        const std::size_t begin = starts[starts.size() - 1 - dropped];
        const std::size_t bar = text.find("\nBar code ", begin);
        if (bar < cut && listed.barCodes.count(std::atoi(text.c_str() + bar + 10)) > 0)
            break;
        cut = begin;
        dropped++;
    }
    if (dropped < starts.size()) {
        const std::size_t shown =
            text.find(">>>>>>>>> Orientifold nr ", starts[starts.size() - 1 - dropped]);
        if (shown < cut)
            LastBlockOrientifold = std::atoi(text.c_str() + shown + 25);
    }
    if (dropped == 0)
        return listed.last;
    // The invariant's block goes with its first solution.
    const std::size_t info = text.rfind("########################## MIPF INFO", cut);
    if (listed.lines == 0 && dropped == starts.size() && info != std::string::npos)
        cut = info;
    if (claimRefusalAt(path).empty() && truncate(path.c_str(), static_cast<off_t>(cut)) == 0)
        Alert("SearchSM", 4, 100215,
              "The last %d solution block%s of %s had no line in %s; dropped, to be written again",
              static_cast<int>(dropped), dropped == 1 ? "" : "s", hsol.c_str(), msol.c_str());
    // The search's own cut, not another's change to the file it watches.
    noteSearchFile(hsol);
    return listed.last;
}

int stageOnFile(int profile) {
    return profile >= 0 && profile < static_cast<int>(StageOnFile.size()) ? StageOnFile[at(profile)]
                                                                          : ProfileStatus;
}

int registerPreviousSolutions(int type) {
    StageOnFile.assign(static_cast<std::size_t>(getProfiles()->Nfill), ProfileStatus);
    readIfPresent(".solinfo", type);
    return readIfPresent(".msol", type) ? 1 : 0;
}

} // namespace quartet
