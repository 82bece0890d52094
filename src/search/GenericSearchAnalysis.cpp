// The anomaly checks of a model's particle spectrum and the acceptance of the tadpole solutions
// the model scan finds: the tachyon gate of a non-supersymmetric search, the global anomalies,
// and the model's data block appended to its model data file.
#include "search/GenericSearchAnalysis.h"

#include "base/Error.h"
#include "base/FileWrites.h"
#include "base/Output.h"
#include "base/Parameters.h"
#include "base/SystemUtility.h"
#include "base/Terminal.h"
#include "boundary/CrossBound.h"
#include "modular/Invariants.h"
#include "modular/ModularFileNames.h"
#include "numeric/EquationCollections.h"
#include "search/GenericSearchContext.h"
#include "string/Anomalies.h"
#include "string/OpenSpectrum.h"
#include "string/Tadpole.h"
#include "tensor/Coset.h"

#include <cstdio>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

std::string GSM_filename;

// The solution blocks of the line in hand, with the model data file of each: they are written
// once the line's verdict stands, so that a line cut short by a stop leaves nothing behind.
struct HeldBlock {
    std::string path, block;
};
std::vector<HeldBlock> HeldBlocks;

int dot(const int* row, const int* v) {
    return row[0] * v[0] + row[1] * v[1] + row[2] * v[2] + row[3] * v[3];
}

bool tripletOrAnti(const int* w) {
    return w[0] == 1 || w[0] == -1;
}
bool doubletOrAnti(const int* w) {
    return w[1] == 1 || w[1] == -1;
}

// One equation of the collection: four coefficients and the constant 0.
int collectRow(VectorSpace* anomalies, const AnomalyRow& row) {
    int v[5] = {row[0], row[1], row[2], row[3], 0};
    return CollectIntegerEquations(anomalies, v);
}

void checkAndCollect(const SMinfo& SM, VectorSpace* anomalies, const AnomalyRow& row, int position,
                     const char* text) {
    if (dot(row.data(), SM.coefs) != 0)
        Alert("anomalyEquations", position, 212404, "%s", text);
    collectRow(anomalies, row);
}

void checkGenerator(VectorSpace* anomalies, const int* generator, int trivialAt) {
    if (generator[0] == 0 && generator[1] == 0 && generator[2] == 0 && generator[3] == 0)
        Alert("anomalyEquations", trivialAt, 212404, "Extra U(1) is trivial");
    for (int r = 0; r < rowCount(anomalies); r++)
        if (dot(rowOf(anomalies, r), generator) != 0)
            Alert("anomalyEquations", trivialAt + 1, 212404, "Extra U(1) is anomalous");
}

// Where a block went in, to be taken back.
struct WrittenBlock {
    std::string path;
    off_t start = 0, end = 0;
};
std::vector<WrittenBlock> WrittenBlocks;

constexpr std::string_view BlockOpening = "\n\nStandard model spectrum nr: ";
constexpr std::string_view BlockClosing = "----------------------- END OF DATA (model nr ";
constexpr std::string_view BlockClosingEnd = ") --------------\n";
// The most of a file's end read for a block cut short: far more than a block.
constexpr off_t TailRead = 1 << 20;

// Where the block at the end of the text that a process ending while it wrote (killed, or at a
// file-size limit) left cut short begins; npos when the text ends whole, or with text of another
// kind. start is the text's offset in its file: a text that starts the file may hold no block.
std::size_t cutBlockAt(std::string_view text, off_t start) {
    std::size_t end = std::string_view::npos;
    for (std::size_t at = text.size(); at > 0 && end == std::string_view::npos;) {
        const std::size_t closing = text.rfind(BlockClosingEnd, at - 1);
        if (closing == std::string_view::npos)
            break;
        const std::size_t line = text.rfind('\n', closing) + 1;
        if (text.substr(line).starts_with(BlockClosing))
            end = closing + BlockClosingEnd.size();
        at = closing;
    }
    if (end == std::string_view::npos) {
        if (start > 0)
            return std::string_view::npos;
        end = 0;
    }
    const std::string_view tail = text.substr(end);
    if (tail.empty() || !(tail.starts_with(BlockOpening) || BlockOpening.starts_with(tail)))
        return std::string_view::npos;
    return end;
}

// A block cut short at the end of the model data file dropped, so that the next block does not
// follow it as if it belonged to it (its line is solved again, its block written whole).
void dropCutBlock(int fd, const std::string& path) {
    struct stat st {};
    if (fstat(fd, &st) != 0 || st.st_size == 0)
        return;
    const off_t start = st.st_size > TailRead ? st.st_size - TailRead : 0;
    std::string text(static_cast<std::size_t>(st.st_size - start), '\0');
    if (pread(fd, text.data(), text.size(), start) != static_cast<ssize_t>(text.size()))
        return;
    const std::size_t cut = cutBlockAt(text, start);
    if (cut == std::string_view::npos)
        return;
    if (ftruncate(fd, start + static_cast<off_t>(cut)) == 0)
        Alert("analyseGenericSM", 2, 100215,
              "The last solution block of %s was cut short; dropped, to be written again",
              path.c_str());
}

// The model data file is shared by every process that finds this spectrum type: the block goes
// in whole under a record lock, so blocks never interleave. 0 or the error number.
int appendLocked(const std::string& path, const std::string& block, WrittenBlock* written) {
    // The output directory may start with "~".
    const int fd = open(convertFileName(path.c_str()), O_RDWR | O_APPEND | O_CREAT, 0666);
    if (fd < 0)
        return errno;
    if (!lockWholeFile(fd, F_WRLCK)) {
        const int error = errno;
        close(fd);
        return error;
    }
    dropCutBlock(fd, path);
    *written = {path, lseek(fd, 0, SEEK_END), 0};
    const int error = appendWholeTo(fd, block, path);
    written->end = written->start + static_cast<off_t>(block.size());
    lockWholeFile(fd, F_UNLCK);
    close(fd);
    return error;
}

// Cut back to where the block began, unless another process has written after it.
void takeBack(const WrittenBlock& block) {
    const int fd = open(convertFileName(block.path.c_str()), O_WRONLY);
    if (fd < 0)
        return;
    struct stat st {};
    if (lockWholeFile(fd, F_WRLCK)) {
        if (fstat(fd, &st) == 0 && st.st_size == block.end && ftruncate(fd, block.start) != 0)
            Alert("analyseGenericSM", 1, 100215, "The block written to %s could not be taken back",
                  block.path.c_str());
        lockWholeFile(fd, F_UNLCK);
    }
    close(fd);
}

char groupLetter(int type) {
    return type == -1 ? 'S' : type == 0 ? 'U' : type == 1 ? 'O' : '?';
}

// The header of a solution block: model, invariant, multiplicities and active stacks.
std::string blockHeader(const SMinfo& SM, ChanPatonData* CPD) {
    return std::string(BlockOpening) + std::to_string(SM.nr) + "\n\n" + solutionStacks(CPD, false) +
           "\n\n";
}

// The open-sector analysis of the solution as text; the user's output file stays in place.
std::string openSectorText(ChanPatonData* CPD) {
    return capturedText([CPD](FILE* capture) {
        FILE* previous = swapOutputFile(capture);
        const int* info = static_cast<const int*>(getIntParPointer("Tadpole info_level"));
        if (!info || *info == 0)
            TerminalOutputOff();
        CPD->mode = 1;
        GeneralOpenSectorAnalysis(CPD);
        TerminalOutputOn();
        swapOutputFile(previous);
    });
}

} // namespace

std::string formatLine(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    std::string s = formatText(fmt, ap);
    va_end(ap);
    return s;
}

std::string solutionStacks(ChanPatonData* CPD, bool withConjugates) {
    std::string s = formatLine("Found for invariant %d of %d, orientifold %d\n",
                               MIPFIdentifier(*getCurrentBulk()),
                               static_cast<int>(fileIdentifier()), CPD->OI->SequenceNumber);
    s += "\nCP multiplicities:\n";
    for (std::size_t x = 0; x < CPD->CPmults.size(); x++)
        if (CPD->CPmults[x] != 0)
            s += formatLine(" %d:%d", static_cast<int>(x), CPD->CPmults[x]);
    s += "\n\nActive boundaries:\n";
    s += withConjugates ? "Label Conj. Type Dimension    Coupling\n"
                        : "Label Type Dimension    Coupling\n";
    for (int k = 0; k < CPD->Nactive; k++) {
        const int x = CPD->Active[static_cast<std::size_t>(k)];
        double re = 0, im = 0;
        getCurrentReflectionCoefficient(0, x, &re, &im);
        const char type = groupLetter(CPD->Types[static_cast<std::size_t>(k)]);
        const int dim = CPD->dims[static_cast<std::size_t>(k)];
        s += withConjugates ? formatLine("%4d  %4d  %c    %4d  %15.7f\n", x,
                                         CPD->OI->Conjugates.X[x], type, dim, re)
                            : formatLine("%4d   %c    %4d  %15.7f\n", x, type, dim, re);
    }
    return s;
}

bool globalAnomaliesCancel(ChanPatonData* CPD) {
    if (CheckGlobalAnomalies(CPD) != 0)
        return true;
    PrintNoRepeat("Global anomalies",
                  formatLine(" (Tensor %d, MIPF %d)", static_cast<int>(fileIdentifier()),
                             MIPFIdentifier(*getCurrentBulk()))
                      .c_str());
    return false;
}

void setModelDataFile(const std::string& path) {
    GSM_filename = path;
}
const std::string& getModelDataFile() {
    return GSM_filename;
}

std::array<AnomalyRow, 3> anomalyRows(VectorSpace* spectrum) {
    std::array<AnomalyRow, 3> rows{};
    for (int r = 0; r < rowCount(spectrum); r++) {
        const int* w = rowOf(spectrum, r);
        const int count = countOf(spectrum, r);
        const int d3 = tripletOrAnti(w) ? 3 : 1;
        const int d2 = doubletOrAnti(w) ? 2 : 1;
        for (int i = 0; i < 4; i++) {
            const int q = w[5 + i];
            if (tripletOrAnti(w))
                rows[0][i] += count * d2 * q;
            if (doubletOrAnti(w))
                rows[1][i] += count * d3 * q;
            if (w[2] != 0)
                rows[2][i] += count * w[2] * w[2] * d3 * d2 * q;
        }
    }
    return rows;
}

int anomalyEquations(const SMinfo& SM, VectorSpace* spectrum, int) {
    OwnedVectorSpace owned("Anomaly equations", 10);
    VectorSpace* anomalies = &owned.space;
    initEquationCollection(anomalies, 4, 10);
    for (int i = 0; i < 4; i++)
        if (SM.types[i] != 0) {
            AnomalyRow row{};
            row[static_cast<std::size_t>(i)] = 1;
            checkAndCollect(SM, anomalies, row, 0, "Y has U(1) component for real brane");
        }
    const std::array<AnomalyRow, 3> rows = anomalyRows(spectrum);
    checkAndCollect(SM, anomalies, rows[0], 1, "Y has SU(3) anomaly");
    checkAndCollect(SM, anomalies, rows[1], 2, "Y has SU(2) anomaly");
    checkAndCollect(SM, anomalies, rows[2], 3, "Y has Y^3 anomaly");
    // Y's own stack: an extra U(1) must have no component along it. Y is not orthogonal to
    // this row, so it is not checked.
    for (int k = 0; k < 4; k++)
        if (SM.coefs[k] != 0) {
            AnomalyRow row{};
            row[static_cast<std::size_t>(k)] = 1;
            collectRow(anomalies, row);
            break;
        }
    if (SM.MasslessVectors >= 1)
        checkGenerator(anomalies, SM.Sol, 5);
    if (SM.MasslessVectors >= 2)
        checkGenerator(anomalies, SM.Sol + 4, 7);
    return 0;
}

void extraAnomalySums(const SMinfo& SM, VectorSpace* OrderedSpectrum, long long* s1,
                      long long* s2) {
    *s1 = *s2 = 0;
    for (int r = 0; r < rowCount(OrderedSpectrum); r++) {
        const int* w = rowOf(OrderedSpectrum, r);
        const long long q1 = dot(SM.Sol, w + 5);
        const long long q2 = dot(SM.Sol + 4, w + 5);
        const long long d = (tripletOrAnti(w) ? 3 : 1) * (w[1] == 1 ? 2 : 1) * w[20];
        if (SM.MasslessVectors >= 1)
            *s1 += q1 * q1 * q1 * d;
        if (SM.MasslessVectors >= 2)
            *s2 += q2 * q2 * q2 * d;
    }
}

void checkExtraAnomalies(const SMinfo& SM, VectorSpace* OrderedSpectrum) {
    long long s1 = 0, s2 = 0;
    extraAnomalySums(SM, OrderedSpectrum, &s1, &s2);
    if (s1 != 0 || s2 != 0)
        Alert("checkExtraAnomalies", 0, 212404, "Extra U(1) not anomaly free");
}

int analyseGenericSM(ChanPatonData* CPD) {
    SMinfo& SM = genericSearchRun().chain;
    // After a stop the amplitudes read as unknown: nothing can be accepted.
    if (stopSignal)
        return 0;
    loadGlobalAnomalies(1);
    setStoredOrientifold(CPD->OI->SequenceNumber);
    const bool susy = getSusySearch() != 0;
    if (!susy) {
        const int tachyonic = checkCPDforTachyons(CPD);
        if (stopSignal)
            return 0;
        if (tachyonic == 1) {
            Print("Tachyonic tadpole solution\n");
            return 0;
        }
        Print(" !!!!!!  Tachyon and tadpole free solution  !!!!!\n");
    }
    if (!globalAnomaliesCancel(CPD))
        return 0;
    const int tensor = static_cast<int>(fileIdentifier());
    const int mipf = MIPFIdentifier(*getCurrentBulk());
    PrintNoRepeat(susy ? "tadpole/global anomaly free solution "
                       : "tadpole/tachyon/global anomaly free solution ",
                  formatLine("(Tensor %d,MIPF %d)", tensor, mipf).c_str());
    if (GSM_filename.empty())
        return 1;
    std::string block = blockHeader(SM, CPD);
    block += openSectorText(CPD);
    block +=
        "\n\n" + std::string(BlockClosing) + std::to_string(SM.nr) + std::string(BlockClosingEnd);
    // Counts made after a stop are cut short: no block of them.
    if (stopSignal)
        return 0;
    HeldBlocks.push_back({GSM_filename, std::move(block)});
    return 1;
}

int writeHeldSolutions(std::string* failedFile) {
    WrittenBlocks.clear();
    int error = 0;
    for (const HeldBlock& held : HeldBlocks) {
        WrittenBlock written;
        error = appendLocked(held.path, held.block, &written);
        if (error != 0) {
            *failedFile = held.path;
            takeBackHeldSolutions();
            break;
        }
        WrittenBlocks.push_back(written);
    }
    HeldBlocks.clear();
    return error;
}

void takeBackHeldSolutions() {
    for (auto block = WrittenBlocks.rbegin(); block != WrittenBlocks.rend(); ++block)
        takeBack(*block);
    WrittenBlocks.clear();
}

void dropHeldSolutions() {
    HeldBlocks.clear();
}
