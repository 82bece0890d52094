// Higher indices of the fields of an affine block that neither a formula nor the index file
// gives, found from the fusion rules: the indices of a tensor product follow from those of its
// factors by the Leibniz rule, so when every field of a fusion product but one is known, the
// last one follows. Each field found so is appended to the block's index file, and its character
// to the character file, as the product of two characters minus the rest of the decomposition.
#include "modular/Modular.h"

#include "base/Error.h"
#include "base/FileWrites.h"
#include "base/Output.h"
#include "base/SystemUtility.h"
#include "base/Terminal.h"
#include "lie/Tarvik.h"
#include "modular/ModularInternal.h"
#include "numeric/LargeInteger.h"
#include "store/Storemanager.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

using namespace modular_internal;

namespace {

// Pairs analysed completely, flag [N j + i]; emptied by the reset call.
std::vector<char> pairDone;
bool pairTableStale = true;
// The signed fusion coefficients of the pair analysed last.
std::vector<int> coefficients;

lint*& indexEntry(SpectrumData* sd, int lbl, int t) {
    return sd->Indices[static_cast<std::size_t>(lbl) * (sd->rank + 1) + t];
}

// Every higher index of the field is known.
bool indicesKnown(SpectrumData* sd, int lbl) {
    for (int t = 1; t <= sd->rank; t++)
        if (!indexEntry(sd, lbl, t))
            return false;
    return true;
}

bool firstIndexKnown(SpectrumData* sd, int lbl) {
    return sd->rank >= 1 && indexEntry(sd, lbl, 1) != nullptr;
}

void preparePairTable(int N) {
    if (!pairTableStale && pairDone.size() == static_cast<std::size_t>(N) * N)
        return;
    pairDone.assign(static_cast<std::size_t>(N) * N, 0);
    coefficients.assign(N, 0);
    pairTableStale = false;
}

// value * small, as a new big integer.
LintPtr times(const lint* value, int small) {
    LintPtr r(lint_alloc(value->size + 2));
    lint_copy(r.get(), value);
    lint_intprod(r.get(), small);
    return r;
}

bool isZero(lint* x) {
    regform(x);
    LintPtr zero(int_to_newlint(0));
    return lint_eq(x, zero.get()) != 0;
}

// x / n when n divides x exactly; null otherwise.
LintPtr dividedExactly(lint* x, int n) {
    regform(x);
    LintPtr magnitude(lint_alloc(x->size + 2));
    lint_copy(magnitude.get(), x);
    const bool negative = magnitude->sign < 0;
    if (negative)
        lint_flip(magnitude.get());
    LintPtr divisor(int_to_newlint(n));
    LintPtr quotient(int_to_newlint(0));
    if (exact_division(magnitude.get(), divisor.get(), quotient.get()) != 0 ||
        !isZero(magnitude.get()))
        return nullptr;
    if (negative)
        lint_flip(quotient.get());
    regform(quotient.get());
    return quotient;
}

// Fills coefficients with N_ij^k from S.
void fusionCoefficients(int i, int j) {
    const int N = totalPrimaries();
    std::vector<double> rowRe(N), rowIm(N);
    auto row = [](int x) { return [x](int m, double* re, double* im) { compS(x, m, re, im); }; };
    productRow(N, row(i), row(j), row(0), rowRe.data(), rowIm.data());
    for (int k = 0; k < N; k++) {
        double value = 0.0;
        for (int m = 0; m < N; m++) {
            double sr, si;
            compS(k, m, &sr, &si);
            value += rowRe[m] * sr + rowIm[m] * si;
        }
        const int n = DoubleToInt(value);
        reportCoefficient("indicesFromFusion", 1, i, j, k, value, n);
        coefficients[k] = n;
    }
}

std::string characterFileName(SpectrumData* sd) {
    const char* name = SM_setIndexFileName(sd);
    if (!name)
        return "";
    std::string text = name;
    const std::string ending = "_indices";
    if (text.size() >= ending.size() &&
        text.compare(text.size() - ending.size(), ending.size(), ending) == 0)
        text.resize(text.size() - ending.size());
    return text + "_characters";
}

// One record of the index file: the labels, the dimension and the indices.
int appendIndexRecord(SpectrumData* sd, int u) {
    const char* name = SM_setIndexFileName(sd);
    if (!name || writesStopped())
        return 1;
    const int* labels = SM_getRep(sd, u);
    std::string record;
    for (int c = 0; c < sd->rank; c++)
        record += std::to_string(labels[c]) + " ";
    record += "\n";
    record += std::string(lint_string(indexEntry(sd, u, 0))) + "\n";
    for (int t = 1; t <= sd->rank; t++)
        record += std::string(lint_string(indexEntry(sd, u, t))) + "\n";
    // One write per record: processes sharing the file append whole records.
    writtenOrReported("indicesFromFusion", name, appendInGroup(name, record));
    return 1;
}

// Subtracts the known fields of the decomposition from D and I; the one field left unknown goes
// to *undetermined with its multiplicity. False when two fields are unknown.
bool subtractKnown(SpectrumData* sd, lint* D, std::vector<LintPtr>& I, int* undetermined,
                   int* multiplicity) {
    *undetermined = -1;
    for (int k = 0; k < static_cast<int>(coefficients.size()); k++) {
        const int n = std::abs(coefficients[k]);
        if (n == 0)
            continue;
        lint_subtract(D, times(indexEntry(sd, k, 0), n).get());
        // An unknown field counts with none of its entries: the rest of the sums is its own.
        if (!indicesKnown(sd, k)) {
            if (*undetermined >= 0)
                return false;
            *undetermined = k;
            *multiplicity = n;
            continue;
        }
        for (int t = 0; t < sd->rank; t++)
            lint_subtract(I[t].get(), times(indexEntry(sd, k, t + 1), n).get());
    }
    return true;
}

} // namespace

int indicesFromFusion(int i, int j) {
    if (i == -1 && j == -1) {
        pairTableStale = true;
        return 0;
    }
    SpectrumData* sd = currentBlock();
    if (tensorMode() || !sd) {
        Alert("indicesFromFusion", 0, 100301, "Index computation meaningless in coset mode");
        return 0;
    }
    const int N = totalPrimaries();
    preparePairTable(N);
    if (i < 0 || j < 0 || i >= N || j >= N || pairDone[static_cast<std::size_t>(N) * j + i])
        return 0;
    if (!sd->Indices || !indicesKnown(sd, i) || !indicesKnown(sd, j))
        return 0;
    LintPtr D = times(indexEntry(sd, i, 0), 1);
    lint_multiply(D.get(), indexEntry(sd, j, 0));
    std::vector<LintPtr> I;
    for (int t = 1; t <= sd->rank; t++) {
        I.push_back(times(indexEntry(sd, i, t), 1));
        lint_multiply(I.back().get(), indexEntry(sd, j, 0));
        LintPtr other = times(indexEntry(sd, j, t), 1);
        lint_multiply(other.get(), indexEntry(sd, i, 0));
        lint_add(I.back().get(), other.get());
    }
    initSMATRIX();
    if (stopSignal == 1)
        return 0;
    fusionCoefficients(i, j);
    int u = -1, nu = 0;
    if (!subtractKnown(sd, D.get(), I, &u, &nu))
        return 0;
    pairDone[static_cast<std::size_t>(N) * j + i] = 1;
    if (!isZero(D.get()))
        return 0;
    if (u < 0) {
        for (int t = 0; t < sd->rank; t++)
            if (!isZero(I[t].get()))
                Alert("indicesFromFusion", 3, 100301,
                      "Non-zero index sum rule; index %d, fusion (%d)x(%d)\n", t, i, j);
        return 0;
    }
    // What is left is the multiplicity times the indices of the field.
    std::vector<LintPtr> found;
    std::vector<lint*> values;
    for (int t = 0; t < sd->rank; t++) {
        found.push_back(dividedExactly(I[t].get(), nu));
        if (!found.back())
            return 0;
        values.push_back(found.back().get());
    }
    // Once a write has failed, what is found now would reach no file.
    if (writesStopped()) {
        pairDone[static_cast<std::size_t>(N) * j + i] = 0;
        return 0;
    }
    SM_addIndex(sd, u, values.data());
    // The character's expansion goes in with the record of its indices or not at all: a run
    // resumed from the index file after a failed write finds the field again and writes both.
    WriteGroup written;
    writeTensorProduct(i, j, u, coefficients.data());
    const int n = appendIndexRecord(sd, u);
    if (!written.close("indicesFromFusion")) {
        // Known only as far as the files know it, so that the command run again in this
        // process finds the field again and writes it, as a new process would.
        for (int t = 1; t <= sd->rank; t++) {
            lint_free(indexEntry(sd, u, t));
            indexEntry(sd, u, t) = nullptr;
        }
        pairDone[static_cast<std::size_t>(N) * j + i] = 0;
        return 0;
    }
    return n;
}

void writeTensorProduct(int i, int j, int newField, const int* coefficients) {
    SpectrumData* sd = currentBlock();
    if (!sd)
        return;
    // A field that occurs n times in the product is the rest divided by n.
    const int n = std::abs(coefficients[newField]);
    std::string text = "G " + std::string(SM_getCharacterName(sd, newField)) + " = ";
    if (n > 1)
        text += "(";
    text += std::string(SM_getCharacterName(sd, i)) + " * ";
    text += SM_getCharacterName(sd, j);
    char term[64];
    for (int k = 0; k < totalPrimaries(); k++) {
        if (k == newField || coefficients[k] == 0)
            continue;
        std::snprintf(term, sizeof term, "\n -%d * %s ", coefficients[k],
                      SM_getCharacterName(sd, k));
        text += term;
    }
    if (n > 1)
        text += ")/" + std::to_string(n);
    text += ";\n#call fixfac{}\n.store";
    const std::string name = characterFileName(sd);
    if (!name.empty() && !writesStopped())
        writtenOrReported("writeTensorProduct", name, appendInGroup(name, text + "\n"));
}

namespace {

bool allFirstIndicesKnown(SpectrumData* sd) {
    for (int f = 1; f < sd->Nprimaries; f++)
        if (!firstIndexKnown(sd, f))
            return false;
    return true;
}

// One pass over the pairs of known fields; the number of fields found, -1 when stopped.
int indexIteration(SpectrumData* sd, int round, int known) {
    const int N = sd->Nprimaries;
    char title[100];
    std::snprintf(title, sizeof title, "Computing indices (iteration %d, known %d)", round, known);
    startProgressInfo(title, N * (N + 1.0) / 2.0, 1);
    int found = 0;
    for (int i = 1; i < N; i++)
        for (int j = i; j < N; j++) {
            if (incrementProgressInfo()) {
                stopProgressInfo(title);
                return -1;
            }
            if (firstIndexKnown(sd, i) && firstIndexKnown(sd, j))
                found += indicesFromFusion(i, j);
        }
    stopProgressInfo(title);
    return found;
}

// Only the store's Lie algebras have index files.
bool hasIndexFile(SpectrumData* sd) {
    return sd->type >= 1 && sd->type <= 5 && sd->rank >= 1;
}

// One process at a time reads a block's index file and adds to it and to the character file,
// holding the claim from the reading to the last write: a second run waits, then goes on from
// what the first wrote instead of finding and adding the same fields again. Where no file can be
// made in the folder, as where groups append without their record, the run goes on without the
// claim. False when the run cannot go on (said, unless a stop ended the wait).
bool claimIndexFiles(SpectrumData* sd, std::optional<FilesClaim>& claim) {
    if (!hasIndexFile(sd))
        return true;
    const char* name = SM_setIndexFileName(sd);
    if (!name)
        return false;
    const std::string file = name;
    CreateFile(file.c_str());
    // A run refused for the claim learns at once of the unfinished groups of other hosts over
    // the files too, which would refuse it next.
    const ClaimsAhead groupsAhead({}, {file, characterFileName(sd)});
    claim.emplace(file);
    if (claim->held())
        return true;
    const std::string folder = file.substr(0, file.rfind('/') + 1);
    if (access(folder.c_str(), W_OK | X_OK) != 0 &&
        (errno == EACCES || errno == EPERM || errno == EROFS))
        return true;
    claim->report("computeIndices");
    return false;
}

// The block's indices as its files hold them now: those read before the claim was taken may
// lack what another process added since. A pair analysed completely gives nothing new while no
// field known then is unknown now; otherwise (the files lost a field) every pair is analysed anew.
int indicesAsFilesHold(SpectrumData* sd) {
    std::vector<int> known;
    for (int f = 0; sd->Indices && f < sd->Nprimaries; f++)
        if (firstIndexKnown(sd, f))
            known.push_back(f);
    SM_resetIndices(sd);
    const int count = SM_loadIndices(sd);
    if (count < 0 ||
        std::any_of(known.begin(), known.end(), [sd](int f) { return !firstIndexKnown(sd, f); }))
        pairTableStale = true;
    return count;
}

// computeIndices with the claim held, from the known fields on.
void determineIndices(SpectrumData* sd, int known) {
    const int N = sd->Nprimaries;
    if (known < N) {
        Print("Determining indices; Character expansion in file %s\n",
              characterFileName(sd).c_str());
        Print("Characters are expressed in terms of %d previously determined ones\n", known);
    }
    for (int round = 1;; round++) {
        if (N < 2 || allFirstIndicesKnown(sd)) {
            Print("All indices determined\n");
            IndicesComputed = 1;
            return;
        }
        initSMATRIX();
        if (stopSignal == 1)
            return;
        const int found = indexIteration(sd, round, known);
        if (found <= 0)
            return;
        known += found;
    }
}

} // namespace

void computeIndices() {
    if (IndicesComputed == 1)
        return;
    // A background run that a failure here ends says so, not that a line was wrong.
    const NamedBackgroundEnd named("Indices not computed");
    SpectrumData* sd = currentBlock();
    if (tensorMode() || !sd) {
        Alert("indicesFromFusion", 0, 100301, "Index computation meaningless in coset mode");
        return;
    }
    std::optional<FilesClaim> claim;
    if (!claimIndexFiles(sd, claim))
        return;
    const int known = indicesAsFilesHold(sd);
    if (known >= 0)
        determineIndices(sd, known);
}

char* computeIndicesSingle(int lbl, char* txt) {
    SpectrumData* sd = currentBlock();
    if (!sd)
        return txt;
    // Fields known already are shown as they are; one not known may have been found by another
    // process meanwhile.
    const NamedBackgroundEnd named("Indices not computed");
    if (!sd->Indices || !firstIndexKnown(sd, lbl)) {
        std::optional<FilesClaim> claim;
        if (!claimIndexFiles(sd, claim))
            return txt;
        const int known = indicesAsFilesHold(sd);
        if (known < 0)
            return txt;
        if (!firstIndexKnown(sd, lbl) && IndicesComputed != 1)
            determineIndices(sd, known);
    }
    if (!firstIndexKnown(sd, lbl)) {
        Alert("computeIndicesSingle", 0, 100302, "Cannot determine indices for repr. %d\n", lbl);
        return txt;
    }
    const int* orders = indexOrders(sd->type, sd->rank);
    std::string text = "Field " + std::to_string(lbl) +
                       "\nDimension = " + lint_string(indexEntry(sd, lbl, 0)) + "\n";
    for (int t = 1; t <= sd->rank; t++)
        text += "Index[" + std::to_string(orders[t - 1]) +
                "] = " + (indexEntry(sd, lbl, t) ? lint_string(indexEntry(sd, lbl, t)) : "?") +
                "\n";
    if (!txt) {
        Print("%s", text.c_str());
        return txt;
    }
    std::copy(text.begin(), text.end(), txt);
    txt += text.size();
    *txt = '\0';
    return txt;
}
