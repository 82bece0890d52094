// Ground-state dimensions, higher indices, and the index files of the library directory: one
// text file per simple Lie algebra, written for A to D from closed formulas when missing and
// read back into every block of that algebra.
#include "store/Storemanager.h"

#include "base/Error.h"
#include "base/FileOpening.h"
#include "base/FileWrites.h"
#include "base/Output.h"
#include "base/SystemUtility.h"
#include "lie/Tarvik.h"
#include "store/StoremanagerInternal.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

using store_internal::allocateFor;

namespace {

char indexFileName[1024];
char fileid[1024];
char characterNames[2][1024];
int characterTurn = 0;

constexpr int MaxIndexRank = 25;

// The type whose representation theory a block has (a conjugate theory has its base's).
int lieType(const SpectrumData* sd) {
    return sd->type < 0 ? sd->type + 100 : sd->type;
}

lint* entry(SpectrumData* sd, int lbl, int k) {
    return sd->Indices[static_cast<std::size_t>(lbl) * (sd->rank + 1) + k];
}
lint*& slot(SpectrumData* sd, int lbl, int k) {
    return sd->Indices[static_cast<std::size_t>(lbl) * (sd->rank + 1) + k];
}

// ---- Writing ----

// The orders n of the index lines of a record (D's extra line not included).
std::vector<int> indexOrders(int type, int rank) {
    std::vector<int> orders;
    if (type == 1)
        for (int n = 2; n <= rank + 1; n++)
            orders.push_back(n);
    else if (type == 2 || type == 3)
        for (int n = 2; n <= 2 * rank; n += 2)
            orders.push_back(n);
    else
        for (int n = 2; n <= 2 * rank - 2; n += 2)
            orders.push_back(n);
    return orders;
}

// The normalisation of the order-n index relative to the vector representation of B and D.
int indexFactor(int type, int rank, int n) {
    if (type != 2 && type != 4)
        return 1;
    int Nv = type == 2 ? 2 * rank + 1 : 2 * rank;
    if (n == 2)
        return 2;
    if (n == 4)
        return Nv <= 6 ? -4 : Nv <= 8 ? 2 : 1;
    if (n == 8 && Nv <= 10)
        return 2;
    return 1;
}

bool isSpinor(int type, int rank, int i) {
    return (type == 2 && i == rank) || (type == 4 && i >= rank - 1);
}

// factor * sum_{k=1..i} (-1)^(k+1) k^(n-1) D_(i-k).
void fundamentalIndex(lint* result, const std::vector<LintPtr>& dims, int i, int n, int factor) {
    lint_assign(result, 0);
    LintPtr term(lint_alloc(5));
    for (int k = 1; k <= i; k++) {
        lint_power(term.get(), k, n - 1);
        lint_multiply(term.get(), dims[i - k].get());
        if (k % 2 == 0)
            lint_flip(term.get());
        lint_add(result, term.get());
    }
    lint_intprod(result, factor);
}

void writeLabels(FILE* ofp, int rank, int nonzero) {
    for (int j = 1; j <= rank; j++)
        std::fprintf(ofp, "%d ", j == nonzero ? 1 : 0);
    std::fprintf(ofp, "\n");
}

// D_0 = 1 and D_j the dimension of the j-th fundamental weight.
std::vector<LintPtr> fundamentalDimensions(int type, int rank) {
    std::vector<LintPtr> dims;
    dims.emplace_back(int_to_newlint(1));
    std::vector<int> labels(rank + 1, 0);
    for (int j = 1; j <= rank; j++) {
        std::fill(labels.begin(), labels.end(), 0);
        labels[j - 1] = 1;
        dims.emplace_back(lint_alloc(5));
        fint_to_lint(IntegerDim(labels.data(), type, rank), dims.back().get());
    }
    return dims;
}

void writeFundamentalRecord(FILE* ofp, int type, int rank, int i,
                            const std::vector<LintPtr>& dims) {
    writeLabels(ofp, rank, i);
    std::fprintf(ofp, "%s\n", lint_string(dims[i].get()));
    LintPtr index(lint_alloc(5));
    for (int n : indexOrders(type, rank)) {
        int factor = indexFactor(type, rank, n);
        if (isSpinor(type, rank, i)) {
            SM_printSpinorIndex(ofp, type, rank, n, factor);
            continue;
        }
        fundamentalIndex(index.get(), dims, i, n, factor);
        std::fprintf(ofp, "%s\n", lint_string(index.get()));
    }
    if (type == 4)
        std::fprintf(ofp, "%d\n", i == rank - 1 ? 1 : i == rank ? -1 : 0);
}

// The records of the trivial weight (0) and of the fundamental ones (1..rank) that are wanted, in
// that order: what the store begins every index file with.
std::string basicRecords(int type, int rank, const std::vector<bool>& wanted) {
    return capturedText([type, rank, &wanted](FILE* ofp) {
        if (wanted[0]) {
            writeLabels(ofp, rank, 0);
            std::fprintf(ofp, "1\n");
            for (int n = 0; n < rank; n++)
                std::fprintf(ofp, "0\n");
        }
        std::vector<LintPtr> dims = fundamentalDimensions(type, rank);
        for (int i = 1; i <= rank; i++)
            if (wanted[i])
                writeFundamentalRecord(ofp, type, rank, i, dims);
    });
}

// ---- Reading ----

// A line of an index file holds the labels of a field or one number, at most some hundreds of
// digits: a longer one was written by no run.
constexpr std::size_t LongestIndexLine = 64 << 10;

// The next blank-separated token; false at the end of the file, and for a token the end of the
// file cuts (left in token): every record ends with a newline, so a file that ends inside a
// number was cut short there, and the number may be cut too ("2" of "20").
bool readToken(std::istream& in, std::string& token) {
    token.clear();
    int c = in.get();
    while (c != EOF && std::isspace(c))
        c = in.get();
    while (c != EOF && !std::isspace(c)) {
        token.push_back(static_cast<char>(c));
        c = in.get();
    }
    return !token.empty() && c != EOF;
}

// An index token: a big integer, or a fraction whose denominator is 1.
lint* indexValue(const std::string& token) {
    std::string text = token;
    std::size_t slash = text.find('/');
    if (slash != std::string::npos && text.substr(slash + 1) == "1")
        text.resize(slash);
    LintPtr value(lint_alloc(static_cast<int>(text.size()) / 4 + 5));
    if (string_to_lint(value.get(), text.c_str()) != 0)
        return nullptr;
    return value.release();
}

// The field whose finite Dynkin labels are the given ones, or -1.
int fieldOfLabels(SpectrumData* sd, const std::vector<int>& labels) {
    for (int i = 0; i < sd->Nprimaries; i++)
        if (compareVec(sd->rank, SM_getRep(sd, i), labels.data()) == 0)
            return i;
    return -1;
}

enum class RecordRead { Matched, Skipped, End, Failed };

// The trivial weight as 0, the j-th fundamental weight as j, any other as -1.
int basicWeight(const std::vector<int>& labels) {
    int nonzero = 0;
    for (std::size_t j = 0; j < labels.size(); j++) {
        if (labels[j] == 0)
            continue;
        if (labels[j] != 1 || nonzero != 0)
            return -1;
        nonzero = static_cast<int>(j) + 1;
    }
    return nonzero;
}

// A record cut short is not read: its values would be taken for indices, and what is found from
// them appended to the cut line. So is a file whose reading a line too long ended (a stop that
// ended it is the stop's to say).
RecordRead cutShort(const FileReader& in, const char* fn) {
    if (in.stopped())
        return RecordRead::Failed;
    if (in.cut()) {
        Alert("SM_loadIndices", 3, 112315, "Index file %s %s; not read\n", fn, in.why().c_str());
        return RecordRead::Failed;
    }
    Alert("SM_loadIndices", 3, 112315,
          "Premature end-of-file in index file %s: its last record is cut short; not read\n", fn);
    return RecordRead::Failed;
}

// basic[w] is set for the basic weight w (basicWeight) whose record this is.
RecordRead readRecord(FileReader& ifp, SpectrumData* sd, const char* fn, std::vector<bool>& basic) {
    int r = sd->rank;
    std::vector<int> labels(r);
    std::string token;
    for (int j = 0; j < r; j++) {
        if (!readToken(ifp, token)) {
            // A reading that ended early is no end of the file.
            if (j == 0 && token.empty() && !ifp.cut())
                return RecordRead::End;
            return cutShort(ifp, fn);
        }
        labels[j] = std::atoi(token.c_str());
    }
    if (const int w = basicWeight(labels); w >= 0)
        basic[w] = true;
    int lbl = fieldOfLabels(sd, labels);
    if (lbl < 0) {
        for (int j = 0; j <= r; j++)
            if (!readToken(ifp, token))
                return cutShort(ifp, fn);
        return RecordRead::Skipped;
    }
    if (!readToken(ifp, token))
        return cutShort(ifp, fn);
    LintPtr dimension(lint_alloc(static_cast<int>(token.size()) / 4 + 5));
    if (string_to_lint(dimension.get(), token.c_str()) != 0 ||
        !lint_eq(dimension.get(), entry(sd, lbl, 0))) {
        Alert("SM_loadIndices", 5, 112415, "Wrong dimension in file: %s\n", token.c_str());
        return RecordRead::Failed;
    }
    for (int k = 1; k <= r; k++) {
        if (!readToken(ifp, token))
            return cutShort(ifp, fn);
        lint* value = indexValue(token);
        if (!value) {
            Alert("SM_loadIndices", 5, 112415, "Index \"%s\" in index file %s is not a number\n",
                  token.c_str(), fn);
            return RecordRead::Failed;
        }
        if (slot(sd, lbl, k))
            lint_free(slot(sd, lbl, k));
        slot(sd, lbl, k) = value;
    }
    return RecordRead::Matched;
}

int countIndexedFields(SpectrumData* sd) {
    int count = 0;
    for (int i = 0; i < sd->Nprimaries; i++)
        if (sd->rank >= 1 && entry(sd, i, 1))
            count++;
    return count;
}

// The index file, opened for reading; written first when it is missing and can be written.
std::unique_ptr<FileReader> openIndexFile(SpectrumData* sd, const char* fn) {
    int t = lieType(sd);
    // A run killed while adding a field to this file and to the character file leaves both to
    // be put back first: read as they are, the field would never be found, and so written again.
    takeUpKilledGroups(fn);
    // A folder opens for reading as well, and would be read as a file of no indices.
    struct stat place {};
    if (stat(fn, &place) == 0 && !S_ISREG(place.st_mode)) {
        Alert("SM_loadIndices", 2, 120306, "Cannot read index file %s: %s is %s\n", fn, fn,
              fileKindName(place.st_mode));
        return nullptr;
    }
    for (int attempt = 0; attempt < 2; attempt++) {
        auto ifp = std::make_unique<FileReader>(fn, ReadBound{.longestLine = LongestIndexLine});
        if (ifp->is_open())
            return ifp;
        // Only a missing file is written anew: a new one would lose the indices this one holds.
        if (errno != ENOENT) {
            Alert("SM_loadIndices", 2, 120306, "Cannot read index file %s (%s)\n", fn,
                  std::strerror(errno));
            return nullptr;
        }
        if (t == 5) {
            Alert("SM_loadIndices", 2, 120306, "Cannot open index file %s\n", fn);
            return nullptr;
        }
        if (attempt == 0 && SM_writeIndexFile(sd, fn) != 0)
            return nullptr;
    }
    return nullptr;
}

// What one reading of the index file found.
struct FileRead {
    bool whole = true;       // every record read
    int matched = 0;         // records of fields of the block
    int records = 0;         // records in all
    std::vector<bool> basic; // basicWeight of the records there
};

FileRead readIndexFile(FileReader& ifp, SpectrumData* sd, const char* fn) {
    FileRead read;
    read.basic.assign(sd->rank + 1, false);
    for (;;) {
        const RecordRead result = readRecord(ifp, sd, fn, read.basic);
        if (result == RecordRead::End)
            return read;
        if (result == RecordRead::Failed) {
            read.whole = false;
            return read;
        }
        read.records++;
        if (result == RecordRead::Matched)
            read.matched++;
    }
}

// "(1,0), (0,1)": the basic weights (basicWeight) not there.
std::string weightNames(int rank, const std::vector<bool>& there) {
    std::string names;
    for (int w = 0; w <= rank; w++) {
        if (there[w])
            continue;
        names += names.empty() ? "(" : ", (";
        for (int j = 1; j <= rank; j++)
            names += std::string(j > 1 ? "," : "") + (j == w ? "1" : "0");
        names += ")";
    }
    return names;
}

// Every index file the store writes begins with the records of the trivial and fundamental
// weights, so one without some of them was made empty or cut short before them (a copy broken
// off, a full disk): taken as it stands it would leave nothing to find the other fields from.
// Their indices follow from closed formulas and are added after the records it holds, which
// stay. False when they could not be (said).
bool basicRecordsAdded(SpectrumData* sd, const char* fn, const FileRead& read) {
    const int type = lieType(sd);
    const int rank = sd->rank;
    if (type == 5) {
        // A file of an exceptional algebra is the user's own, and may hold any fields.
        if (read.records > 0)
            return true;
        Alert("SM_loadIndices", 4, 120306,
              "Index file %s is empty, and no formula gives the indices of this algebra\n", fn);
        return false;
    }
    if (read.records == 0)
        Print("Index file %s is empty; the indices of the trivial and fundamental weights are "
              "computed and written into it\n",
              fn);
    else
        Print("Index file %s holds no record of the weights %s, with which every index file "
              "begins; their indices are computed and added after the %d record%s it holds\n",
              fn, weightNames(rank, read.basic).c_str(), read.records,
              read.records == 1 ? "" : "s");
    std::vector<bool> missing(rank + 1);
    for (int w = 0; w <= rank; w++)
        missing[w] = !read.basic[w];
    return writtenOrReported("SM_loadIndices", fn,
                             appendWhole(fn, basicRecords(type, rank, missing)));
}

bool allBasic(const FileRead& read) {
    return std::all_of(read.basic.begin(), read.basic.end(), [](bool b) { return b; });
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Dimensions

int SM_initDimensions(void* row) {
    auto* sd = static_cast<SpectrumData*>(row);
    // A block made from other blocks brings its dimensions along; only affine ones compute them.
    if (sd->Dimensions)
        return 1;
    int t = lieType(sd);
    if (t > 5)
        return 0;
    sd->Dimensions = allocateFor<int>(sd, sd->Nprimaries, "Dimensions");
    for (int i = 0; i < sd->Nprimaries; i++)
        sd->Dimensions[i] = Dimension(SM_getRep(sd, i), t, sd->rank);
    return 1;
}

void SM_loadDimensions(SpectrumData* sd) {
    if (sd->Indices)
        return;
    std::size_t n = static_cast<std::size_t>(sd->Nprimaries) * (sd->rank + 1);
    sd->Indices = allocateFor<lint*>(sd, n, "Indices");
    std::fill(sd->Indices, sd->Indices + n, nullptr);
    for (int i = 0; i < sd->Nprimaries; i++) {
        slot(sd, i, 0) = lint_alloc(5);
        fint_to_lint(IntegerDim(SM_getRep(sd, i), lieType(sd), sd->rank), slot(sd, i, 0));
    }
}

// ---------------------------------------------------------------------------------------------
// Index files

int SM_loadIndices(SpectrumData* sd) {
    if (sd->Indices)
        return countIndexedFields(sd);
    if (sd->type < 1 || sd->type > 5) {
        Alert("SM_loadIndices", 0, 112315, "Indices not defined for type %d\n", sd->type);
        return -1;
    }
    if (sd->rank < 1)
        return 0;
    SM_loadDimensions(sd);
    if (sd->rank >= MaxIndexRank) {
        Alert("SM_loadIndices", 1, 112413, "Rank too large for index computation\n");
        return -1;
    }
    // Indices not read whole are not held: the next call reads the file again (or writes it, when
    // it could not be written now) instead of taking the fields read so far for all there are.
    const auto notLoaded = [sd] {
        SM_resetIndices(sd);
        return -1;
    };
    const char* fn = SM_setIndexFileName(sd);
    if (!fn)
        return notLoaded();
    for (int pass = 0;; pass++) {
        const std::unique_ptr<FileReader> ifp = openIndexFile(sd, fn);
        if (!ifp)
            return notLoaded();
        const FileRead read = readIndexFile(*ifp, sd, fn);
        if (!read.whole)
            return notLoaded();
        // Read again once the missing records are in: the file and the block then agree.
        if (pass == 0 && !allBasic(read)) {
            if (!basicRecordsAdded(sd, fn, read))
                return notLoaded();
            if (lieType(sd) != 5)
                continue;
        }
        Print("Read %d indices from file %s\n", read.matched, fn);
        return read.matched;
    }
}

int SM_writeIndexFile(SpectrumData* sd, const char* fn) {
    CreateFile(fn);
    const int type = lieType(sd);
    const int rank = sd->rank;
    const std::string text = basicRecords(type, rank, std::vector<bool>(rank + 1, true));
    return writtenOrReported("SM_writeIndexFile", fn, replaceWhole(fn, text)) ? 0 : 1;
}

void SM_printSpinorIndex(FILE* ofp, int type, int rank, int order, int factor) {
    static const int bernoulli[8][2] = {{1, 6},  {-1, 30},     {1, 42}, {-1, 30},
                                        {5, 66}, {-691, 2730}, {7, 6},  {-3617, 510}};
    if (order < 2 || order > 16 || order % 2 != 0) {
        std::fprintf(ofp, "0\n");
        return;
    }
    const int* B = bernoulli[order / 2 - 1];
    int e = type == 2 ? rank : rank - 1;
    // factor (2^n - 1) 2^e B_n / (2n)
    lint* num = lint_alloc(5);
    lint_power(num, 2, order);
    lint_intadd(num, -1);
    LintPtr power(lint_alloc(5));
    lint_power(power.get(), 2, e);
    lint_multiply(num, power.get());
    lint_intprod(num, factor * B[0]);
    lrat* value = lrat_Alloc(num, int_to_newlint(2 * order * B[1]));
    simplify_rat(value);
    std::fprintf(ofp, "%s\n", lrat_string(value));
    lrat_free(value);
}

void SM_addIndex(SpectrumData* sd, int lbl, lint** Indices) {
    SM_loadDimensions(sd);
    for (int k = 1; k <= sd->rank; k++) {
        if (slot(sd, lbl, k))
            lint_free(slot(sd, lbl, k));
        slot(sd, lbl, k) = lint_alloc(Indices[k - 1]->size + 1);
        lint_copy(slot(sd, lbl, k), Indices[k - 1]);
    }
}

void SM_resetIndices(SpectrumData* sd) {
    if (!sd->Indices)
        return;
    const std::size_t n = static_cast<std::size_t>(sd->Nprimaries) * (sd->rank + 1);
    for (std::size_t e = 0; e < n; e++)
        if (sd->Indices[e])
            lint_free(sd->Indices[e]);
    store_internal::releaseFor(sd, sd->Indices, n, "Indices");
    sd->Indices = nullptr;
}

char* SM_setIndexFileName(SpectrumData* sd) {
    std::string dir = store_internal::libraryDirectory();
    if (dir.size() > store_internal::MaxLibraryDirectory) {
        Alert("SM_setIndexFileName", 0, 100302,
              "Pathname of file for Indices is too long\nPlease change using \"Preferences\"");
        return nullptr;
    }
    std::string name = sd->AlgebraName;
    name = name.substr(0, name.find(' '));
    std::snprintf(indexFileName, sizeof indexFileName, "%s/%s_indices", dir.c_str(), name.c_str());
    return indexFileName;
}

char* SM_setFileName(SpectrumData* sd) {
    std::string dir = store_internal::libraryDirectory();
    fileid[0] = '\0';
    if (dir.size() > store_internal::MaxLibraryDirectory) {
        Alert("SM_setFileName", 0, 100302,
              "Pathname of file for S-elements is too long\nPlease change using \"Preferences\"");
        return fileid;
    }
    std::snprintf(fileid, sizeof fileid, "%s/S%d.%d.%d", dir.c_str(), sd->type, sd->rank,
                  sd->level);
    return fileid;
}

char* SM_getCharacterName(SpectrumData* sd, int lbl) {
    char* out = characterNames[characterTurn];
    characterTurn = 1 - characterTurn;
    const int* labels = SM_getRep(sd, lbl);
    int n = sd->RepSize - 1;
    bool classical = sd->type >= 1 && sd->type <= 4;
    if (classical && vecSum(labels, n) <= 1) {
        int nonzero = 0;
        for (int j = 0; j < n; j++)
            if (labels[j] != 0)
                nonzero = j + 1;
        std::snprintf(out, sizeof characterNames[0], "char%d", nonzero);
        return out;
    }
    int used = std::snprintf(out, sizeof characterNames[0], "char");
    for (int j = 0; j < n && used < static_cast<int>(sizeof characterNames[0]) - 12; j++)
        used += std::snprintf(out + used, sizeof characterNames[0] - used, "_%d", labels[j]);
    return out;
}
