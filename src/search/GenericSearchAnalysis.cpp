// The anomaly checks of a model's particle spectrum and the acceptance of the tadpole solutions
// the model scan finds: the tachyon gate of a non-supersymmetric search, the global anomalies,
// and the model's data block appended to its model data file.
#include "search/GenericSearchAnalysis.h"

#include "base/Error.h"
#include "base/FileOpening.h"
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
#include "search/GenericSearchCounting.h"
#include "search/ModelLock.h"
#include "string/Anomalies.h"
#include "string/OpenSpectrum.h"
#include "string/Tadpole.h"
#include "tensor/Coset.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <limits>
#include <numeric>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

std::string GSM_filename;

// The solution blocks of the line in hand, with the model data file of each: they are written
// once the line's verdict stands, so that a line cut short by a stop leaves nothing behind.
struct HeldBlock {
    std::string path, block;
};
std::vector<HeldBlock> HeldBlocks;

// In long long: a row of the equation collection may fill its int, and a generator is no small
// number either.
long long dot(const int* row, const int* v) {
    long long sum = 0;
    for (int i = 0; i < 4; i++)
        sum += static_cast<long long>(row[i]) * v[i];
    return sum;
}

bool tripletOrAnti(const int* w) {
    return w[0] == 1 || w[0] == -1;
}
bool doubletOrAnti(const int* w) {
    return w[1] == 1 || w[1] == -1;
}

// One equation of the collection: four coefficients and the constant 0. The collection keeps
// rows divided by their common factor, in ints: a row that does not fit even so is not collected,
// and said.
int collectRow(VectorSpace* anomalies, const AnomalyRow& row) {
    long long g = 0;
    for (long long c : row)
        g = std::gcd(g, c);
    int v[5] = {};
    for (int i = 0; i < 4; i++) {
        const long long c =
            g > 1 ? row[static_cast<std::size_t>(i)] / g : row[static_cast<std::size_t>(i)];
        if (c < std::numeric_limits<int>::min() || c > std::numeric_limits<int>::max()) {
            Alert("anomalyEquations", 9, 100218,
                  "An anomaly equation beyond the range of the integers is left out");
            return 0;
        }
        v[i] = static_cast<int>(c);
    }
    return CollectIntegerEquations(anomalies, v);
}

long long dotWide(const AnomalyRow& row, const int* v) {
    return row[0] * v[0] + row[1] * v[1] + row[2] * v[2] + row[3] * v[3];
}

void checkAndCollect(const SMinfo& SM, VectorSpace* anomalies, const AnomalyRow& row, int position,
                     const char* text) {
    if (dotWide(row, SM.coefs) != 0)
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

constexpr std::string_view BlockOpening = "\n\nStandard model spectrum nr: ";
constexpr std::string_view BlockClosing = "----------------------- END OF DATA (model nr ";
constexpr std::string_view BlockClosingEnd = ") --------------\n";
// The line of a block that names its candidate, so that a rerun finds the blocks of a candidate
// whose line a process ended before it recorded.
constexpr std::string_view CandidateLabel = "Candidate: ";
// The most of a file's end read for a block cut short: far more than a block.
constexpr off_t TailRead = 1 << 20;

// The candidate whose solutions are held.
std::string SolvedCandidate;

// The files blocks went in, as they were before, to be taken back.
std::vector<FileMark> WrittenBlocks;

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
    if (claimRefusalAt(path).empty() && ftruncate(fd, start + static_cast<off_t>(cut)) == 0)
        Alert("analyseGenericSM", 2, 100215,
              "The last solution block of %s was cut short; dropped, to be written again",
              path.c_str());
}

// A model data file open for appending and locked: the one its name holds once the lock is had,
// since another process may have replaced it meanwhile. Without a descriptor: the error (EINTR
// when a stop ended the wait for another process's lock).
class LockedDataFile {
public:
    LockedDataFile(const std::string& path, bool create) {
        // The output directory may start with "~".
        const std::string name = convertFileName(path.c_str());
        for (;;) {
            fd_ = openFileToRead(name, nullptr,
                                 create ? ReadOpen::AndAppendMade : ReadOpen::AndAppend, &made_);
            if (fd_ < 0) {
                error_ = errno;
                return;
            }
            error_ = waitForRecordLock(fd_, F_WRLCK, path);
            // Where the file system keeps no locks the blocks go on unclaimed, said once.
            if (locksMissing(error_)) {
                sayLocksMissing(name, error_);
                error_ = 0;
            }
            if (error_ != 0) {
                close(fd_);
                fd_ = -1;
                return;
            }
            struct stat named {};
            if (fstat(fd_, &st_) == 0 && stat(name.c_str(), &named) == 0 &&
                named.st_dev == st_.st_dev && named.st_ino == st_.st_ino)
                return;
            release();
        }
    }
    ~LockedDataFile() { release(); }
    LockedDataFile(const LockedDataFile&) = delete;
    LockedDataFile& operator=(const LockedDataFile&) = delete;
    int fd() const { return fd_; }
    int error() const { return error_; }
    // Made by this process for the blocks.
    bool made() const { return made_; }
    // The file as it was when the lock was had.
    const struct stat& status() const { return st_; }

private:
    void release() {
        if (fd_ < 0)
            return;
        releaseRecordLock(fd_);
        close(fd_);
        fd_ = -1;
    }
    int fd_ = -1;
    int error_ = 0;
    bool made_ = false;
    struct stat st_ {};
    // Let go should the user stop the search at a question.
    UndoneAtStop atStop_{[this] { release(); }};
};

// The line that names the candidate in its blocks, with the newlines around it.
std::string candidateLine(const std::string& candidate) {
    std::string line = "\n";
    line += CandidateLabel;
    line += candidate;
    line += '\n';
    return line;
}

// Whether the file holds the text; read a piece at a time, since model data files grow large.
bool fileHolds(const std::string& path, const std::string& text) {
    FileReader in(path);
    std::string piece;
    std::vector<char> block(1 << 16);
    while (in.read(block.data(), static_cast<std::streamsize>(block.size())) || in.gcount() > 0) {
        piece.append(block.data(), static_cast<std::size_t>(in.gcount()));
        if (piece.find(text) != std::string::npos)
            return true;
        piece.erase(0, piece.size() - std::min(piece.size(), text.size()));
    }
    return false;
}

// Where each whole block of the candidate in the text begins and ends.
std::vector<std::pair<std::size_t, std::size_t>> candidateBlocks(std::string_view text,
                                                                 const std::string& candidate) {
    const std::string named = candidateLine(candidate);
    const std::string nr = candidate.substr(0, candidate.find(' '));
    const std::string opening = std::string(BlockOpening) + nr;
    const std::string closing = std::string(BlockClosing) + nr + std::string(BlockClosingEnd);
    std::vector<std::pair<std::size_t, std::size_t>> blocks;
    for (std::size_t at = text.find(named); at != std::string_view::npos;
         at = text.find(named, at + 1)) {
        const std::size_t end = text.find(closing, at);
        if (at >= opening.size() && text.substr(at - opening.size()).starts_with(opening) &&
            end != std::string_view::npos)
            blocks.emplace_back(at - opening.size(), end + closing.size());
    }
    return blocks;
}

// The file replaced whole by one holding text (so that it is never seen cut), with its mode.
int replaceDataFile(const std::string& path, const LockedDataFile& file, std::string_view text) {
    if (const int error = replaceWhole(path, text))
        return error;
    chmod(convertFileName(path.c_str()), file.status().st_mode & 07777);
    return 0;
}

// The blocks of the candidate in hand that the file holds already: a process that wrote them
// ended before it recorded the candidate's line in results (killed, or the line could not be
// written, or stopped while another run took its claim), or a scan of another file of lines, with
// results of its own, solved the candidate before; the line's blocks are about to be written
// again, and the file keeps them once. True when the file was replaced by one without them: also
// where they end it, since a file cut in place and given the same blocks again reads to their
// writer as it left it, and would be cut back by it.
bool dropUnrecordedBlocks(const LockedDataFile& file, const std::string& path,
                          const std::string& results) {
    std::string text(static_cast<std::size_t>(file.status().st_size), '\0');
    if (pread(file.fd(), text.data(), text.size(), 0) != static_cast<ssize_t>(text.size()))
        return false;
    const auto blocks = candidateBlocks(text, SolvedCandidate);
    if (blocks.empty())
        return false;
    std::string kept;
    std::size_t from = 0;
    for (const auto& [start, end] : blocks) {
        kept.append(text, from, start - from);
        from = end;
    }
    kept.append(text, from);
    const int error = replaceDataFile(path, file, kept);
    const int n = static_cast<int>(blocks.size());
    if (error != 0) {
        Alert("analyseGenericSM", 4, 100215,
              "%s; its %d solution block%s of candidate \"%s\", without a line in %s, stay",
              writeFailureText(path, error).c_str(), n, n == 1 ? "" : "s", SolvedCandidate.c_str(),
              results.c_str());
        return false;
    }
    Alert("analyseGenericSM", 3, 100215,
          "Candidate \"%s\" has no line in %s: its %d solution block%s in %s dropped, to be "
          "written again",
          SolvedCandidate.c_str(), results.c_str(), n, n == 1 ? "" : "s", path.c_str());
    return true;
}

// Where the file system keeps no locks, the scan's claim on the run of results may be taken up
// meanwhile: the model data file is written under it, and nothing more goes in once it is.
bool claimRefused(const std::string& path) {
    return !claimRefusalAt(path).empty();
}

// The blocks of the line in hand appended to the model data file with one write under its record
// lock, so that blocks never interleave, after a block cut short and the candidate's blocks
// without a line have been dropped; *mark tells what the file held before the blocks. 0 or the
// error number (EBUSY: the claim on the run of results was taken).
int writeBlocks(const std::string& path, const std::string& text, const std::string& results,
                FileMark* mark) {
    bool unrecorded = !SolvedCandidate.empty() && fileHolds(path, candidateLine(SolvedCandidate));
    if (text.empty() && !unrecorded)
        return 0;
    writtenUnderClaim(path, results);
    for (;;) {
        // Looked at before the file is made, and again before it is changed: a run stopped
        // between the two finds its claim taken only at the second.
        if (claimRefused(path))
            return EBUSY;
        *mark = markFile(path);
        const LockedDataFile file(path, !text.empty());
        // A file not there holds no block; a stop leaves the candidate's blocks to the rerun.
        if (file.fd() < 0)
            return text.empty() && file.error() != EINTR ? 0 : file.error();
        if (!file.made()) {
            if (claimRefused(path))
                return EBUSY;
            dropCutBlock(file.fd(), path);
            if (unrecorded) {
                unrecorded = false;
                // Written under another name and renamed: the lock held is on a file nobody reads.
                if (dropUnrecordedBlocks(file, path, results))
                    continue;
            }
            // What is taken back is the blocks alone.
            *mark = markFile(path);
        }
        if (text.empty())
            return 0;
        return appendWholeTo(file.fd(), text, path, file.made());
    }
}

// The file as it was before the blocks, while it is as this process left it: another run's
// blocks after them, or the file replaced, stay.
void takeBack(const FileMark& mark) {
    const LockedDataFile file(mark.path, false);
    if (!restoreFile(mark) && errno != EBUSY)
        Alert("analyseGenericSM", 1, 100215, "The block written to %s could not be taken back",
              mark.path.c_str());
}

char groupLetter(int type) {
    return type == -1 ? 'S' : type == 0 ? 'U' : type == 1 ? 'O' : '?';
}

// The header of a solution block: model, the candidate solved, invariant, multiplicities and
// active stacks.
std::string blockHeader(const SMinfo& SM, ChanPatonData* CPD) {
    std::string header = std::string(BlockOpening) + std::to_string(SM.nr) + "\n";
    if (!SolvedCandidate.empty())
        header += std::string(CandidateLabel) + SolvedCandidate + "\n";
    return header + "\n" + solutionStacks(CPD, false) + "\n\n";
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
        if (!standardModelRepresentation(w))
            continue;
        // 6Y is at most 6 in size and a stack charge at most 2: the terms of any count stay far
        // within long long.
        const long long count = countOf(spectrum, r);
        const long long d3 = tripletOrAnti(w) ? 3 : 1;
        const long long d2 = doubletOrAnti(w) ? 2 : 1;
        const long long y6 = w[2];
        for (std::size_t i = 0; i < 4; i++) {
            const long long q = w[5 + i];
            if (tripletOrAnti(w))
                rows[0][i] += count * d2 * q;
            if (doubletOrAnti(w))
                rows[1][i] += count * d3 * q;
            rows[2][i] += count * y6 * y6 * d3 * d2 * q;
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

namespace {

long long nearestLongLong(__int128 v) {
    constexpr long long Low = std::numeric_limits<long long>::min();
    constexpr long long High = std::numeric_limits<long long>::max();
    return v < Low ? Low : v > High ? High : static_cast<long long>(v);
}

} // namespace

void extraAnomalySums(const SMinfo& SM, VectorSpace* OrderedSpectrum, long long* s1,
                      long long* s2) {
    // A charge cubed times a multiplicity passes 2^63 for a multiplicity near 2^31: summed in
    // 128 bits, where it fits for any multiplicity and charges and generators within a record's
    // bounds.
    __int128 sum1 = 0, sum2 = 0;
    for (int r = 0; r < rowCount(OrderedSpectrum); r++) {
        const int* w = rowOf(OrderedSpectrum, r);
        const __int128 q1 = dotWide({w[5], w[6], w[7], w[8]}, SM.Sol);
        const __int128 q2 = dotWide({w[5], w[6], w[7], w[8]}, SM.Sol + 4);
        const __int128 d =
            static_cast<__int128>((tripletOrAnti(w) ? 3 : 1) * (w[1] == 1 ? 2 : 1)) * w[20];
        if (SM.MasslessVectors >= 1)
            sum1 += q1 * q1 * q1 * d;
        if (SM.MasslessVectors >= 2)
            sum2 += q2 * q2 * q2 * d;
    }
    *s1 = nearestLongLong(sum1);
    *s2 = nearestLongLong(sum2);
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

void setSolvedCandidate(const std::string& candidate) {
    SolvedCandidate = candidate;
}

int writeHeldSolutions(const std::string& results, std::string* failedFile) {
    WrittenBlocks.clear();
    // The line's model data file is looked at also when no block is held.
    std::vector<HeldBlock> texts;
    if (!GSM_filename.empty())
        texts.push_back({GSM_filename, ""});
    for (const HeldBlock& held : HeldBlocks) {
        auto same = std::find_if(texts.begin(), texts.end(),
                                 [&](const HeldBlock& t) { return t.path == held.path; });
        if (same == texts.end())
            same = texts.insert(texts.end(), {held.path, ""});
        same->block += held.block;
    }
    HeldBlocks.clear();
    for (const HeldBlock& text : texts) {
        FileMark written;
        const int error = writeBlocks(text.path, text.block, results, &written);
        if (error != 0) {
            *failedFile = text.path;
            takeBackHeldSolutions();
            return error;
        }
        if (!text.block.empty())
            WrittenBlocks.push_back(written);
    }
    return 0;
}

void takeBackHeldSolutions() {
    for (auto block = WrittenBlocks.rbegin(); block != WrittenBlocks.rend(); ++block)
        takeBack(*block);
    WrittenBlocks.clear();
}

void dropHeldSolutions() {
    HeldBlocks.clear();
}
