// The evaluation of a counted heterotic spectrum as a candidate standard model (charge quanta,
// anomalies, exotics, net family count), the canonical form of gauge-algebra patterns, and the
// result files ".heterotic", ".origin", ".algebra" and ".AlgebraList" with their reload.
#include "base/Error.h"
#include "base/FileOpening.h"
#include "base/FileWrites.h"
#include "base/Output.h"
#include "base/SystemUtility.h"
#include "base/Terminal.h"
#include "modular/Invariants.h"
#include "modular/ModularFileNames.h"
#include "numeric/VectorUtility.h"
#include "store/Storemanager.h"
#include "string/Heterotic.h"
#include "string/HeteroticInternal.h"
#include "tensor/Coset.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

using namespace heterotic_internal;

namespace {

int reportCounter = 0;
std::array<int, MaxNames> repCounts{};
// Owns the array that optimizedPattern returns; the next call overwrites it, so a caller that
// keeps the pattern must copy it.
GuardedArray<int> NewPattern{"NewPattern"};

int NF() {
    return setup.NF;
}

// Right label p of RepCount row r; a label beyond the NF right labels reads as 0.
int rightLabel(int r, int p) {
    return p < NF() ? rowOf(&RepCount, r)[NF() + p] : 0;
}

void setRightLabel(int r, int p, int value) {
    if (p < NF())
        rowOf(&RepCount, r)[NF() + p] = value;
}

// The first SM right labels of row r.
std::vector<int> particleLabels(int r) {
    std::vector<int> v(static_cast<std::size_t>(setup.SM));
    for (int p = 0; p < setup.SM; p++)
        v[static_cast<std::size_t>(p)] = rightLabel(r, p);
    return v;
}

int namedPosition(const char* name) {
    for (int i = 0; i < setup.R; i++)
        if (Names[static_cast<std::size_t>(i)] == name)
            return i;
    return -1;
}

int compareRows(int size, int* a, int* b) {
    return compareVec(size, a, b);
}

// Counts of the four anomaly families, in the order they are printed.
struct AnomalySums {
    int colour = 0, y3 = 0, z3 = 0;
    std::array<int, 6> mixed{};
    int ty = 0, tz = 0;
};

AnomalySums anomalySums() {
    AnomalySums s;
    for (int r = 0; r < rowCount(&RepCount); r++) {
        const int a = rightLabel(r, 0), b = rightLabel(r, 1);
        // Values above 15 and above 10 stand for negative charges: y = 16 becomes -14 while 15
        // stays, z = 11 becomes -9 while 10 stays. Without the shift, opposite charges such as y =
        // 1 and y = 29 would not cancel in the sums.
        int y = rightLabel(r, 2), z = rightLabel(r, 3);
        if (y > 15)
            y -= 30;
        if (z > 10)
            z -= 20;
        // RepCount leaves out the dimensions of the first two factors, so they are multiplied in
        // here, and the one that belongs to the tested factor is divided out again below. A row
        // with a = 1, b = 1 and count 1 has m = 6 and adds 6 / 3 = 2 to colour.
        int m = countOf(&RepCount, r);
        if (a == 1 || a == 2)
            m *= 3;
        if (b == 1)
            m *= 2;
        if (a == 1)
            s.colour += m / 3;
        if (a == 2)
            s.colour -= m / 3;
        s.y3 += m * y * y * y;
        s.z3 += m * z * z * z;
        if (a != 0) {
            s.mixed[0] += m * y / 3;
            s.mixed[1] += m * z / 3;
        }
        if (b != 0) {
            s.mixed[2] += m * y / 2;
            s.mixed[3] += m * z / 2;
        }
        s.mixed[4] += m * y * y * z;
        s.mixed[5] += m * y * z * z;
        s.ty += m * y;
        s.tz += m * z;
    }
    return s;
}

// The integers of one line; false when some item is not an integer.
bool integersOf(const std::string& line, std::vector<int>& values) {
    values.clear();
    std::istringstream in(line);
    std::string item;
    while (in >> item) {
        char* end = nullptr;
        const long v = std::strtol(item.c_str(), &end, 10);
        if (*end != '\0')
            return false;
        values.push_back(static_cast<int>(v));
    }
    return true;
}

// A line of ".heterotic" or ".AlgebraList" holds a few numbers a spectrum or algebra counts, at
// most some thousands of bytes: a longer one was written by no filter.
constexpr std::size_t LongestResultLine = 1 << 20;

// Calls take(values) for every line of `length` integers; other lines are skipped with a warning.
// A missing file holds nothing; one there that cannot be read (or read to its end: a line longer
// than any a filter writes, a stop) is not taken for empty, nor for what was read of it: false,
// with "File NAME cannot be read (...)" in *unread. *read: the file read, as it was opened.
template <class Take>
bool readLines(const char* postfix, int position, std::size_t length, Take take,
               std::string* unread, std::vector<FileAsLeft>* read) {
    const std::string fn = outputName(postfix);
    FileReader in(fn, {.longestLine = LongestResultLine});
    if (!in) {
        if (standingAt(fn).kind != FileStanding::Absent) {
            *unread = "File " + fn + " " + in.why();
            return false;
        }
        if (read)
            read->push_back(noFileAt(fn));
        return true;
    }
    if (struct stat st{}; read && in.plainFileRead(&st))
        read->push_back(fileAsLeft(fn, st));
    std::string line;
    std::vector<int> values;
    int number = 0;
    while (std::getline(in, line)) {
        number++;
        // A blank line goes without a warning. A line that is too short, too long or has a
        // non-integer item is dropped whole, so take sees no partial record.
        if (!integersOf(line, values) || values.size() != length) {
            if (!values.empty() || !line.empty())
                Alert("readResultFiles", position, 100218,
                      "Line %d of \"%s\" skipped: %zu integers where %zu belong", number,
                      fn.c_str(), values.size(), length);
            continue;
        }
        take(values);
    }
    // The lines before the cut have already gone to take, so the caller's collection may be partly
    // filled when it sees false.
    if (in.cut()) {
        *unread = "File " + fn + " " + in.why();
        return false;
    }
    return true;
}

// A result file written through fill, added to or replaced; false when it was not written (the
// failure is reported, or an earlier one stopped the command).
bool writeResultFile(const char* postfix, bool append, const std::function<void(FILE*)>& fill) {
    if (writesStopped())
        return false;
    const std::string name = outputName(postfix);
    const std::string text = capturedText(fill);
    return writtenOrReported("writeHeteroticFile", name,
                             append ? appendInGroup(name, text) : replaceInGroup(name, text));
}

void appendOrigin(int sequence) {
    writeResultFile(".origin", true, [sequence](FILE* f) {
        std::fprintf(f, "%5d    ", sequence);
        const int NT = HeteroticFilterGenerators.id_size;
        for (int g = 0; g < rowCount(&HeteroticFilterGenerators); g++) {
            for (int k = 0; k < NT; k++)
                std::fprintf(f, "%3d ", rowOf(&HeteroticFilterGenerators, g)[k]);
            std::fprintf(f, "      ");
        }
        std::fprintf(f, "\n");
    });
}

// Replaces the whole list, so the number in front of a line is the current row index. Counts are
// not written, and readResultFiles drops the number and enters each line with count 1.
void writeAlgebraList() {
    writeResultFile(".AlgebraList", false, [](FILE* f) {
        const int n = PatternAlgebra.id_size;
        for (int i = 0; i < rowCount(&PatternAlgebra); i++) {
            std::fprintf(f, "%5d ", i);
            for (int k = 0; k < n; k++)
                std::fprintf(f, "%2d ", rowOf(&PatternAlgebra, i)[k]);
            std::fprintf(f, "\n");
        }
    });
}

// The roots of a new algebra with their multiplicities, to the terminal and to ".algebra".
void recordNewAlgebra(const int* canon, int before, int D, int n) {
    Print("New algebra %d, dimension %d; nr.  %d\n", before, D, n);
    std::string roots;
    for (int k = 0; k < rowCount(&PatternRoots); k++) {
        if (canon[k] == 0)
            continue;
        std::string line = "dim " + std::to_string(canon[k]) + "   (";
        const int* root = rowOf(&PatternRoots, k);
        for (int p = 0; p <= NF(); p++)
            line += std::to_string(root[p]) + (p < NF() ? "," : ")\n");
        Print("%s", line.c_str());
        roots += line;
    }
    const bool written = writeResultFile(".algebra", true, [&](FILE* f) {
        std::fprintf(f, "New algebra %d, dimension %d; nr. %d\n", before, D, n);
        std::fputs(roots.c_str(), f);
    });
    // The list is rewritten after the append has succeeded, so it does not get ahead of ".algebra"
    // when that file could not be written.
    if (written)
        writeAlgebraList();
}

// Chiral exotics at quantum 6: the counts are written first; a background run ends, an
// interactive one stops the command.
int stopForExotics() {
    // Written first because the background branch ends the process, and the record that
    // evaluateSpectrum has just entered in Spectra would be lost with it.
    writeHeteroticFile();
    if (getBackground()) {
        closeResultFiles();
        std::fflush(stdout);
        std::exit(1);
    }
    Alert("evaluateSpectrum", 0, 100302,
          "Exotics in a correctly quantized theory; \"compute filter\" stopped");
    return -5;
}

// The record holds nothing but the quantum and the -1, so spectra with chiral exotics at one
// quantum are entered as identical rows and raise a common count. The -1 cannot be mistaken for
// the last value of a normal spectrum, which is a row count of at least 0.
void enterExoticsRecord(int quantum) {
    std::vector<int> row(static_cast<std::size_t>(setup.R) + 7, 0);
    row[static_cast<std::size_t>(setup.R) + 2] = quantum;
    row[static_cast<std::size_t>(setup.R) + 6] = -1;
    enterCounted(&Spectra, row.data(), 1);
}

} // namespace

// ============================================================ Anomalies and exotics

int GSC_computeAnomalies(int output) {
    const AnomalySums s = anomalySums();
    if (output) {
        std::printf("Anomalies: %d %d %d\n", s.colour, s.y3, s.z3);
        std::printf("Mixed Anomalies: %d %d %d %d %d %d\n", s.mixed[0], s.mixed[1], s.mixed[2],
                    s.mixed[3], s.mixed[4], s.mixed[5]);
        std::printf("Traces: %d %d\n", s.ty, s.tz);
    }
    bool free = s.colour == 0 && s.y3 == 0 && s.z3 == 0 && s.ty == 0 && s.tz == 0;
    for (int m : s.mixed)
        free = free && m == 0;
    return free ? 1 : 0;
}

// Both gcds start from 30, so the results divide 30, and a row whose sum is 0 changes nothing. The
// second uses the negated colour label in advance: for a = b = y = 1 the sums are 2 + 1 + 3 = 6
// and 3 - 2 + 1 = 2, giving quanta 6 and 2. The return value tells whether a coloured row exists,
// on which evaluateSpectrum bases its second pass.
int computeChargeQuanta(int* quanta) {
    quanta[0] = quanta[1] = 30;
    int colour = 0;
    for (int r = 0; r < rowCount(&RepCount); r++) {
        const int a = rightLabel(r, 0), b = rightLabel(r, 1), y = rightLabel(r, 2);
        quanta[0] = GCD(quanta[0], std::abs(2 * a + y + 3 * b));
        quanta[1] = GCD(quanta[1], std::abs(3 * b - 2 * a + y));
        if (a != 0)
            colour = 1;
    }
    return colour;
}

int findExotics(TensorProduct* TP, int* TotExotics) {
    const int n = rowCount(&RepCount);
    std::vector<char> marked(static_cast<std::size_t>(n), 0);
    std::vector<int> conj(static_cast<std::size_t>(setup.SM));
    int chiral = 0, total = 0;
    bool unnamed = false;
    for (int r = 0; r < n; r++) {
        const std::vector<int> labels = particleLabels(r);
        if (namedRepresentation(labels.data()) >= 0)
            continue;
        unnamed = true;
        // Already summed with an earlier row of the same or the conjugate labels; taking it again
        // would double the totals.
        if (marked[static_cast<std::size_t>(r)])
            continue;
        conjugateLabels(TP, setup.SM, labels.data(), conj.data());
        int s1 = 0, s2 = 0;
        for (int t = 0; t < n; t++) {
            const std::vector<int> other = particleLabels(t);
            if (other == labels) {
                s1 += countOf(&RepCount, t);
                marked[static_cast<std::size_t>(t)] = 1;
            }
            if (std::equal(other.begin(), other.end(), conj.begin())) {
                s2 += countOf(&RepCount, t);
                marked[static_cast<std::size_t>(t)] = 1;
            }
        }
        // Counts 3 and 1 for a set of labels and its conjugate add 2 to chiral and 4 to total.
        // Self-conjugate labels enter both sums, so they add nothing to chiral and twice their
        // count to total.
        chiral += std::abs(s1 - s2);
        total += std::abs(s1 + s2);
    }
    *TotExotics = total;
    // The result is -1 when every row has a name, 0 when unnamed rows exist but pair off, and
    // otherwise the net chiral number. evaluateSpectrum treats the first two alike.
    return !unnamed && chiral == 0 ? -1 : chiral;
}

// ============================================================ Reports and files

void GSC_printSpectrum(SCData*, int Quantum, int Exotics, int TotExotics, int GUT, int TotDim) {
    reportCounter++;
    const int R = setup.R;
    std::fill(repCounts.begin(), repCounts.end(), 0);
    for (int r = 0; r < rowCount(&RepCount); r++) {
        const int i = namedRepresentation(particleLabels(r).data());
        if (i >= 0 && i < R)
            repCounts[static_cast<std::size_t>(i)] += countOf(&RepCount, r);
    }
    if (Exotics < 1) {
        const int q = namedPosition("Q"), qbar = namedPosition("Q*");
        const int net = (q >= 0 ? repCounts[static_cast<std::size_t>(q)] : 0) -
                        (qbar >= 0 ? repCounts[static_cast<std::size_t>(qbar)] : 0);
        Print("NET FAMILY COUNT: %d\n", net);
        // The row holds the absolute net family number, the R named counts, then six values from
        // the total of exotics to the running number. With R = 10 it has 17 entries and the
        // running number stands at index 16.
        std::vector<int> row(static_cast<std::size_t>(R) + 7);
        row[0] = std::abs(net);
        std::copy_n(repCounts.begin(), R, row.begin() + 1);
        const std::size_t at = static_cast<std::size_t>(R);
        row[at + 1] = TotExotics;
        row[at + 2] = Quantum;
        row[at + 3] = GUT;
        row[at + 4] = TotDim;
        row[at + 5] = rowCount(&HeteroticFilterGenerators);
        row[at + 6] = rowCount(&Spectra);
        bool isNew = false;
        const int r = enterCounted(&Spectra, row.data(), 1, &isNew);
        // A new spectrum is written at once. A known one changes no more than a count, so it waits
        // for a report whose number is a multiple of 100, which spares a rewrite of the file for
        // each repeat.
        if (isNew || reportCounter % 100 == 0) {
            writeHeteroticFile();
            appendOrigin(rowOf(&Spectra, r)[at + 6]);
        }
    }
    Print("Charge quantum %d\n", Quantum);
}

void heterotic_internal::writeHeteroticFile() {
    const int values = setup.R + 7;
    int normal = 0, exotic = 0;
    for (int r = 0; r < rowCount(&Spectra); r++)
        (rowOf(&Spectra, r)[values - 1] == -1 ? exotic : normal) += countOf(&Spectra, r);
    const bool written = writeResultFile(".heterotic", false, [values](FILE* f) {
        const int* order = OrderVectorCollection(&Spectra, compareRows);
        for (int i = 0; i < rowCount(&Spectra); i++) {
            const int* row = rowOf(&Spectra, order[i]);
            for (int k = 0; k < values; k++)
                std::fprintf(f, "%5d ", row[k]);
            std::fprintf(f, "%10d \n", countOf(&Spectra, order[i]));
        }
    });
    if (!written)
        return;
    sayWhenWritten(
        "File written; Models with non-chiral fractional charges: " + std::to_string(normal) +
        "; With fractional charges: " + std::to_string(exotic) + "\n");
}

namespace {

// What the output names of the filter under way share: all but their postfix. Empty: none runs.
std::string filterOutputStem;

} // namespace

// While a stem is held, the result files of one filter keep a common name; otherwise each call
// asks getCurrentHeteroticOutputFileName anew.
std::string heterotic_internal::outputName(const char* postfix) {
    if (!filterOutputStem.empty())
        return filterOutputStem + postfix;
    return getCurrentHeteroticOutputFileName(postfix);
}

FilterOutputNames::FilterOutputNames()
    : atStop_(std::make_unique<UndoneAtStop>([this] { release(); })) {
    // A stem set by an outer object is left in place: this object then does not become its holder,
    // and its destruction does not clear names still in use.
    if (!filterOutputStem.empty())
        return;
    // Every name ends in its postfix, in the one folder the first name's placing made.
    const std::string first = ".heterotic";
    const std::string name = getCurrentHeteroticOutputFileName(first.c_str());
    if (!name.ends_with(first))
        return;
    // From a name "run1.heterotic" the stem is "run1", to which outputName adds ".origin" and the
    // like. A name that does not end in the postfix cannot be cut this way, and nothing is then
    // held.
    filterOutputStem = name.substr(0, name.size() - first.size());
    held_ = true;
}

FilterOutputNames::~FilterOutputNames() {
    release();
}

// Reached both from the destructor and from the action registered for a stop. The exchange lets
// the first of them clear the stem and makes the second do nothing, so a stem set by a later
// object survives.
void FilterOutputNames::release() {
    if (std::exchange(held_, false))
        filterOutputStem.clear();
}

std::string heterotic_internal::readResultFiles(bool echo, std::vector<FileAsLeft>* read) {
    // A filter killed while putting these files in place leaves them to be put back first: the
    // spectra it found would be counted, and never numbered in ".origin".
    takeUpKilledGroups(outputName(".heterotic"));
    // A line has the R + 7 values of a row and then its count, as writeHeteroticFile puts them:
    // with R = 10 that is 18 integers, the count at index 17.
    const std::size_t values = static_cast<std::size_t>(setup.R) + 7;
    std::string unread;
    const auto spectrum = [&](std::vector<int>& record) {
        if (echo)
            PrintVec(static_cast<int>(record.size()), record.data(), "reading");
        enterCounted(&Spectra, record.data(), record[values]);
    };
    if (!readLines(".heterotic", 0, values + 1, spectrum, &unread, read))
        return unread;
    const std::size_t roots = static_cast<std::size_t>(PatternAlgebra.id_size);
    readLines(
        ".AlgebraList", 1, roots + 1,
        [&](std::vector<int>& line) { enterCounted(&PatternAlgebra, line.data() + 1, 1); }, &unread,
        read);
    return unread;
}

// ============================================================ Gauge algebras

int* optimizedPattern(TensorProduct* TP, int* pattern) {
    // Tries conjugation of label 2, of label 3 and of both, and keeps the smallest of these and
    // the given pattern in the order of compareVec, so that patterns related by such flips share
    // one form.
    const int n = rowCount(&PatternRoots);
    int* best = NewPattern.reserve(std::max(n, 1));
    copyVec(n, best, pattern);
    std::vector<int> moved(static_cast<std::size_t>(n)), root(static_cast<std::size_t>(NF()) + 1);
    for (const std::vector<int>& flips : {std::vector<int>{2}, {3}, {2, 3}}) {
        bool identity = false;
        // Roots have no label f from NF on, although their rows carry an extra entry at index NF;
        // a flip that would touch it leaves the pattern as it is.
        for (int f : flips)
            identity = identity || f >= NF();
        std::fill(moved.begin(), moved.end(), 0);
        for (int k = 0; k < n; k++) {
            if (pattern[k] == 0)
                continue;
            std::copy_n(rowOf(&PatternRoots, k), NF() + 1, root.begin());
            if (!identity)
                for (int f : flips)
                    root[static_cast<std::size_t>(f)] =
                        SM_getConjugate(TP->TensorFactors[f], root[static_cast<std::size_t>(f)]);
            const int to = findRow(&PatternRoots, root.data());
            // A conjugated root missing from PatternRoots leaves its dimension at the old place
            // rather than dropping it.
            moved[static_cast<std::size_t>(to >= 0 ? to : k)] = pattern[k];
        }
        if (compareVec(n, moved.data(), best) < 0)
            copyVec(n, best, moved.data());
    }
    return best;
}

int heterotic_internal::recordGaugeAlgebra(TensorProduct* TP, const int* pattern, int D) {
    const int n = rowCount(&PatternRoots);
    std::vector<int> canon(static_cast<std::size_t>(std::max(n, 1)), 0);
    std::vector<int> given(pattern, pattern + n);
    copyVec(n, canon.data(), optimizedPattern(TP, given.data()));
    // Cleared so that algebras differing in entry 0 alone count as the same. The buffer has at
    // least one element, which keeps this access valid when there are no roots.
    canon[0] = 0;
    const int before = rowCount(&PatternAlgebra);
    bool isNew = false;
    const int number = enterCounted(&PatternAlgebra, canon.data(), 1, &isNew);
    if (isNew)
        recordNewAlgebra(canon.data(), before, D, number);
    return number;
}

// ============================================================ Evaluation

int heterotic_internal::evaluateSpectrum(SCData* MD, int algebra, int D) {
    std::array<int, 2> quanta{};
    // Both quanta are taken before the loop, since the second pass rewrites the colour labels in
    // RepCount and the second quantum already assumes that flip.
    const int colour = computeChargeQuanta(quanta.data());
    // With the flag set, a quantum of 6 becomes 0, which takes it out of the branch below that
    // stops on chiral exotics.
    if (unificationFlag)
        for (int& q : quanta)
            if (q == 6)
                q = 0;
    TensorProduct* TP = static_cast<FilterContext*>(MD->DataPointer)->TP;
    int exotics = 0, totExotics = 0;
    for (int pass = 0; pass <= colour; pass++) {
        const int q = quanta[static_cast<std::size_t>(pass)];
        // Swaps colour labels 1 and 2 in place and keeps 0: mod(-1, 3) = 2 and mod(-2, 3) = 1.
        // RepCount stays flipped when the function returns.
        if (pass == 1)
            for (int r = 0; r < rowCount(&RepCount); r++)
                setRightLabel(r, 0, mod(-rightLabel(r, 0), 3));
        if (!GSC_computeAnomalies(0)) {
            Print("Anomalies!\n");
            GSC_printSpectrum(MD, q, exotics, totExotics, algebra, D);
        }
        const int chiral = findExotics(TP, &totExotics);
        exotics = std::max(chiral, 0);
        if (chiral > 0) {
            enterExoticsRecord(q);
            // At other quanta chiral exotics are merely counted and the loop moves on; at 6 they
            // end the evaluation, with -5 as the result of an interactive run.
            if (q != 6)
                continue;
            Print("Exotics in correctly quantized theory!\n");
            GSC_printSpectrum(MD, 6, 1, totExotics, algebra, D);
            return stopForExotics();
        }
        Print(pass == 0 ? "--- Spectrum --------------------\n"
                        : "--- Spectrum (color flipped) ----\n");
        GSC_printSpectrum(MD, q, 0, totExotics, algebra, D);
    }
    return 0;
}
