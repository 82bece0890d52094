// Names of stored invariants as users give them, the printed formula of an invariant with its
// statistics, the column "Bulk invariant" of the field tables and the browse report.
#include "modular/Invariants.h"

#include "base/Error.h"
#include "base/Output.h"
#include "base/Parameters.h"
#include "interpreter/Interpreter.h"
#include "modular/InvariantsInternal.h"
#include "modular/Modular.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <string>
#include <vector>

using namespace invariants_internal;

namespace {

// A cell longer than this is cut: the table has room for 65,536 characters.
constexpr std::size_t CellLimit = 60000;
// A line of the formula breaks before a term that would reach this width.
constexpr int LineWidth = 61;

int digits(int x) {
    return static_cast<int>(std::to_string(x).size());
}

// Only neighbours merge, so {0, 0, 3} becomes "(2*0+3)" while {0, 3, 0} keeps both zeros apart.
// Size must be at least 1: the trailing "+" is what turns into the closing parenthesis.
std::string repString(const int* Orbit, int Size) {
    std::string text = "(";
    for (int k = 0; k < Size;) {
        int run = 1;
        while (k + run < Size && Orbit[k + run] == Orbit[k])
            run++;
        if (run > 1)
            text += std::to_string(run) + "*";
        text += std::to_string(Orbit[k]) + "+";
        k += run;
    }
    text.back() = ')';
    return text;
}

bool sameList(const int* a, int na, const int* b, int nb) {
    return na == nb && std::equal(a, a + na, b);
}

bool hasPartners(const BulkInvariant* bi, int i) {
    return bi->orbitlength[i] > 0 && bi->multiplicity[i] > 0;
}

// Fields j after i with i's partners in i's order and a multiplicity q times i's join i's term,
// each q times.
std::vector<int> leftListOfTerm(const BulkInvariant* bi, int i, std::vector<char>& printed) {
    std::vector<int> left{i};
    printed[static_cast<std::size_t>(i)] = 1;
    for (int j = i + 1; j < bi->Nprimaries; j++) {
        if (printed[static_cast<std::size_t>(j)] || !hasPartners(bi, j))
            continue;
        if (!sameList(bi->orbits[i], bi->orbitlength[i], bi->orbits[j], bi->orbitlength[j]))
            continue;
        // A multiplicity that is no multiple of i's leaves j unmarked, for a term of its own. With
        // 2 for i and 4 for j, j enters twice, and the factor 2 printed before the term gives back
        // 4.
        if (bi->multiplicity[j] % bi->multiplicity[i] != 0)
            continue;
        left.insert(left.end(), static_cast<std::size_t>(bi->multiplicity[j] / bi->multiplicity[i]),
                    j);
        printed[static_cast<std::size_t>(j)] = 1;
    }
    return left;
}

// ---- Statistics of a printed invariant ----

struct StatisticsRow {
    int w = 0;
    int diagonal = 0;
    int conjugate = 0;
    int selfConjugate = 0;
};

int weightDenominator = 1; // D: the weights count in units of 1/D
std::vector<StatisticsRow> statistics;
std::vector<int> ratCountList;

// Gives the weight modulo 1 in units of 1/comnum, exact when comnum is a multiple of the
// denominator. The second remainder lifts negative weights: -1/4 with comnum 8 gives -2, then 6.
int weightModOne(int lbl, int comnum) {
    const rat* h = ratWeight(lbl);
    const long long scaled = static_cast<long long>(comnum) * h->num / h->den;
    return static_cast<int>(((scaled % comnum) + comnum) % comnum);
}

int commonDenominator() {
    long long D = 1;
    for (int l = 0; l < theoryPrimaries(); l++) {
        D = std::lcm(D, static_cast<long long>(ratWeight(l)->den));
        // With 1 as the unit each weight reduces to 0, so the statistics fall into a single row.
        if (D > INT_MAX / 2)
            return 1; // beyond what the counts can use
    }
    return static_cast<int>(D);
}

void prepareStatistics() {
    weightDenominator = commonDenominator();
    const int* values = RatCount(weightDenominator);
    // Weight 0 gets its row here because RatCount leaves it out of its list; values[0] is the
    // length of that list, itself included.
    statistics.assign(1, StatisticsRow{});
    for (int k = 1; k < values[0]; k++)
        statistics.push_back(StatisticsRow{values[k], 0, 0, 0});
}

void printStatistics() {
    Print("\nStatistics: (weights multiplied by %d)\n", weightDenominator);
    Print("Wt (mod 1)   D    C    S \n");
    for (const StatisticsRow& r : statistics)
        Print("%5d     %4d %4d %4d\n", r.w, r.diagonal, r.conjugate, r.selfConjugate);
}

void addToStatistics(const int* LeftRep, const int* RightRep, int LSize, int RSize, int m) {
    // One row takes the whole term, chosen by the first left field. That rests on T invariance, by
    // which fields coupled to the same partner have equal weights modulo 1.
    const int w = weightModOne(LeftRep[0], weightDenominator);
    auto row = std::find_if(statistics.begin(), statistics.end(),
                            [w](const StatisticsRow& r) { return r.w == w; });
    if (row == statistics.end())
        return;
    for (int a = 0; a < LSize; a++)
        for (int b = 0; b < RSize; b++) {
            const bool conjugatePair = getConjugate(RightRep[b]) == LeftRep[a];
            // The diagonal count includes the self-conjugate pairs: a self-conjugate field paired
            // with itself adds m to D and to S, while C takes only pairs of different fields.
            if (LeftRep[a] == RightRep[b]) {
                row->diagonal += m;
                if (conjugatePair)
                    row->selfConjugate += m;
            } else if (conjugatePair) {
                row->conjugate += m;
            }
        }
}

// ---- The browse report ----

void printRecordedCriteria(const SCData* md) {
    // These are the values recordCriteria kept when the invariant was generated, so changing the
    // parameters later does not change this report.
    const std::array<std::pair<int, const char*>, 5> recorded{{
        {md->SymmetryRequired, "Symmetric: YES\n"},
        {md->Automorphism, "Automorphism: YES\n"},
        {md->Extension, "Extension: YES\n"},
        {md->RejectPermutations, "Reject permutations: YES\n"},
        {md->AlgebraRestrictions, "Chiral algebra requirements: YES\n"},
    }};
    const bool any =
        std::any_of(recorded.begin(), recorded.end(), [](const auto& r) { return r.first != 0; });
    if (!any) {
        Print("No selection criteria imposed\n");
        return;
    }
    Print("This MIPF identifier depends on the following selection criteria:\n");
    for (const auto& [value, text] : recorded)
        if (value == 1)
            Print("%s", text);
}

void describeSimpleCurrentInvariant(const BulkInvariant* bi, int MaxNum, int info) {
    const SCData* md = bi->MD;
    Print("Bulk invariant is a simple current invariant\n");
    if ((param(Par::InfoLevel) >= 2 || info == 1) && md->dg) {
        PrintVec(md->dg->Order, md->map.X, "Simple currents: ");
        if (MaxNum > 0) {
            Print("Group structure: \n");
            printDiscreteGroup(md->dg, md->map.X);
        }
        printMonodromy(md);
        if (md->KernelSize == 1)
            Print("This is an automorphism invariant\n");
        else
            printChiralAlgebras(md->LeftKernel, md->KernelSize, md->RightKernel, md->KernelSize);
    }
    // computeInvariant takes this number from its count of X matrices tried in the subgroup,
    // rejected ones included, so it can exceed the number of accepted invariants. A value of -1
    // means none was assigned.
    if (md->AutoSelect != -1)
        Print("Autoselect number %d in subgroup\n", md->AutoSelect);
}

// The left chiral algebra holds each field i Z(i,0) times; it cannot be larger than the right
// one, the partners of the vacuum.
void describeExceptionalAlgebras(const BulkInvariant* bi) {
    const int rightSize = bi->orbitlength[0];
    if (rightSize == 1) {
        Print("This is an automorphism invariant\n");
        return;
    }
    std::vector<int> left;
    bool tooLarge = false;
    // Field i belongs to the left algebra once for each 0 in its row and each unit of its
    // multiplicity: a row {0, 0} with multiplicity 2 enters i four times.
    for (int i = 0; i < bi->Nprimaries && !tooLarge; i++)
        for (int k = 0; k < bi->orbitlength[i] && !tooLarge; k++) {
            if (bi->orbits[i][k] != 0)
                continue;
            for (int m = 0; m < bi->multiplicity[i] && !tooLarge; m++) {
                // Checked before the entry is added, so left never grows past rightSize; after the
                // alert, the entries gathered so far are what gets printed.
                if (static_cast<int>(left.size()) == rightSize) {
                    Alert("browseBulk", 0, 212404, "Left chiral algebra larger than right one");
                    tooLarge = true;
                    break;
                }
                left.push_back(i);
            }
        }
    if (!tooLarge && static_cast<int>(left.size()) < rightSize)
        Alert("browseBulk", 1, 212404, "right chiral algebra larger than left one");
    if (left.size() >= 2 || rightSize >= 2)
        printChiralAlgebras(left.data(), static_cast<int>(left.size()), bi->orbits[0], rightSize);
}

// The order of the tests decides: a trivial invariant is told as trivial even when it is also a
// simple-current one, and conjugation is named only for an invariant that is neither.
void describeKind(const BulkInvariant* bi, int MaxNum, int info) {
    if (bi->trivial) {
        Print("Bulk invariant is trivial (Cardy case in BCFT)\n");
        if (!bi->simpleCurrentInvariant)
            Print("(Treated as exceptional)\n");
    } else if (bi->simpleCurrentInvariant) {
        describeSimpleCurrentInvariant(bi, MaxNum, info);
    } else if (bi->conjugation) {
        Print("Bulk invariant is the conjugation invariant (diagonal in BCFT)\n");
    } else {
        Print("Bulk invariant is an exceptional invariant\n");
        if (param(Par::InfoLevel) >= 2)
            describeExceptionalAlgebras(bi);
    }
}

} // namespace

// ============================================================ Names

const char* convertBulkInvariantName(const char* name) {
    // A converted name lives in this static string until the next conversion. A name that does not
    // begin with a digit, or null, comes back as the same pointer.
    static std::string converted;
    if (!name || !std::isdigit(static_cast<unsigned char>(name[0])))
        return name;
    // The last character is never stripped: "007" becomes "Invariant_7", and both "0" and "000"
    // become "Invariant_0".
    while (name[0] == '0' && name[1] != '\0')
        name++;
    converted = std::string("Invariant_") + name;
    return converted.c_str();
}

char* assignName() {
    // The buffer is shared by all calls, so a caller must copy the name before asking for another.
    static char name[80];
    std::snprintf(name, sizeof name, "Invariant_%d", takeAutomaticNumber());
    return name;
}

void modifyBulkName(const char* name, BulkInvariant* bi) {
    bi->name = name ? name : "";
}

// Only the first character after an optional minus is looked at. So "4x" and "-3" count as numbers
// and meet the number checks of getBulkInvariantForUserInput instead of being searched for as
// names.
bool namesInvariantNumber(const char* word) {
    const char* p = word && word[0] == '-' ? word + 1 : word;
    return p && std::isdigit(static_cast<unsigned char>(p[0]));
}

// Null comes back when nothing was found, when the number was refused or when its construction was
// stopped. The argument how matters only if the invariant has to be built.
BulkInvariant* getBulkInvariantForUserInput(const char* name, ByNumber how) {
    if (!name)
        return nullptr;
    if (!namesInvariantNumber(name)) {
        BulkInvariant* bi = findNamedBulkInvariant(name);
        if (!bi)
            Alert("getBulkInvariantForUserInput", 0, 100302, "Invariant %s not found", name);
        return bi;
    }
    // The number is read as every numeric argument is, wholly and within range: "4x" is no
    // invariant 4, and a number past the range is not the largest one.
    int n = 0;
    if (convertToInteger(name, &n) != 0)
        return nullptr;
    if (n < 0) {
        Alert("getBulkInvariantForUserInput", 1, 100302, "%s", nonNegativeRefusal(n).c_str());
        return nullptr;
    }
    // A number is the invariant of that number, "Autostore" on or off: the record the search
    // stored as it, when numbered as the search numbers now, or else the candidate of that number
    // built anew. A record that only took the name "Invariant_n" is reached by its name.
    if (BulkInvariant* numbered = findNumberedBulkInvariant(n))
        return numbered;
    return getBulkInvariantByNumber(n, how);
}

void listBulkInvariants() {
    for (BulkInvariant* bi = getFirstBulkInvariant(); bi; bi = bi->next)
        Print("%s\n", bi->name.c_str());
}

// ============================================================ The formula

char* buildRepString(char* txt, const int* Orbit, int Size) {
    const std::string text = repString(Orbit, Size);
    std::copy(text.begin(), text.end(), txt);
    txt[text.size()] = '\0';
    // The result points at the terminator, so more text can be appended there. The caller must
    // provide enough room in txt, as its size is not known here.
    return txt + text.size();
}

int PrintModInvTerm(const int* LeftRep, const int* RightRep, int LSize, int RSize,
                    int FixedPointMult, int* count) {
    // A count of -1 marks the first term. Its fixed width is 7 instead of 6 to make up for that
    // start when w is added to the count.
    const bool first = *count == -1;
    // The 6 covers " + (" and then "^2" or "*(", while each label brings one more character for
    // its "+" or ")". A later square term of fields 0 and 3 takes 6 + 2 + 2 = 10, the length of "
    // + (0+3)^2". Runs are counted uncollapsed, so w may exceed what is printed.
    int w = first ? 7 : (FixedPointMult == 1 ? 6 : 7 + digits(FixedPointMult));
    for (int k = 0; k < LSize; k++)
        w += digits(LeftRep[k]) + 1;
    const bool square = sameList(LeftRep, LSize, RightRep, RSize);
    if (!square)
        for (int k = 0; k < RSize; k++)
            w += digits(RightRep[k]) + 1;
    // The bound of 10 keeps a nearly empty line from being broken, however long the term. With the
    // count at 50, a term of width 10 stays on the line and one of 11 starts a new one.
    if (*count > 10 && *count + w >= LineWidth) {
        Print("\n");
        *count = 0;
    }
    const std::string left = repString(LeftRep, LSize);
    // A first term of multiplicity above 1 says so too: only a product that cannot be
    // normalised starts that way, and it is printed to show what it is.
    if (first && FixedPointMult == 1)
        Print("\n   %s", left.c_str());
    else if (first)
        Print("\n   %d*%s", FixedPointMult, left.c_str());
    else if (FixedPointMult == 1)
        Print(" + %s", left.c_str());
    else
        Print(" + %d*%s", FixedPointMult, left.c_str());
    *count += w;
    if (square)
        Print("^2");
    else
        Print("*%s", repString(RightRep, RSize).c_str());
    return 0;
}

void printBulkInvariant(BulkInvariant* bi, int MaxNum) {
    if (!bi) {
        Print("Invariant non-existant\n");
        return;
    }
    const int N = bi->Nprimaries;
    const bool withStatistics = param(Par::Statistics) != 0;
    if (withStatistics)
        InvariantStatistics(nullptr, nullptr, 0, 0, 0);
    std::vector<char> printed(static_cast<std::size_t>(N), 0);
    // A MaxNum of 0 or above N shows all fields. The limit is on the field that opens a term:
    // leftListOfTerm still gathers fields at or past L into it.
    const int L = MaxNum != 0 && MaxNum <= N ? MaxNum : N;
    int count = -1;
    for (int i = 0; i < L; i++) {
        if (printed[static_cast<std::size_t>(i)] || !hasPartners(bi, i))
            continue;
        const std::vector<int> left = leftListOfTerm(bi, i, printed);
        // This limit is on the field label too, not on the number of terms. The return skips the
        // closing InvariantStatistics call, so no table follows, whereas a cut by MaxNum still
        // prints the table of the terms shown.
        if (i > param(Par::MaxDisplay)) {
            Print(" + .....\n(Skipping remaining terms)\n");
            std::fflush(stdout);
            return;
        }
        const int size = static_cast<int>(left.size());
        PrintModInvTerm(left.data(), bi->orbits[i], size, bi->orbitlength[i], bi->multiplicity[i],
                        &count);
        if (withStatistics)
            InvariantStatistics(left.data(), bi->orbits[i], size, bi->orbitlength[i],
                                bi->multiplicity[i]);
    }
    Print("\n");
    if (L < N)
        Print("   + .... (Skipping remaining terms) \n");
    std::fflush(stdout);
    if (withStatistics)
        InvariantStatistics(nullptr, nullptr, 0, 0, -1);
}

// The arguments choose the step: a null left list with 0 prepares the rows, -1 prints them, and a
// left list adds its term. The order matters, because the rows outlive the call: terms added
// without a new preparation would meet those of an earlier print.
void InvariantStatistics(const int* LeftRep, const int* RightRep, int LSize, int RSize,
                         int FixedPointMult) {
    if (!LeftRep && FixedPointMult == 0)
        prepareStatistics();
    else if (FixedPointMult == -1)
        printStatistics();
    else if (LeftRep && LSize > 0)
        addToStatistics(LeftRep, RightRep, LSize, RSize, FixedPointMult);
}

int* RatCount(int comnum) {
    // Entry 0 is reserved for the length and kept out of the search, or a weight of 1 would look
    // already listed. Weights 0, 1/16 and 1/2 with comnum 16 give {3, 1, 8}. The returned pointer
    // is good until the next call.
    ratCountList.assign(1, 1);
    for (int l = 0; l < theoryPrimaries(); l++) {
        const int w = weightModOne(l, comnum);
        if (w != 0 &&
            std::find(ratCountList.begin() + 1, ratCountList.end(), w) == ratCountList.end())
            ratCountList.push_back(w);
    }
    ratCountList[0] = static_cast<int>(ratCountList.size());
    return ratCountList.data();
}

// ============================================================ Cells, algebras, monodromies

char* getBulkInvariantString(char* txt, void*, int lbl) {
    const BulkInvariant* bi = *getCurrentBulk();
    std::string text;
    if (bi->trivial) {
        // Appended piece by piece: GCC 12 warns falsely on a temporary concatenation here.
        text = "(";
        text += std::to_string(lbl);
        text += ")";
    } else if (lbl < 0 || lbl >= bi->Nprimaries || !hasPartners(bi, lbl))
        text = " - ";
    else {
        if (bi->multiplicity[lbl] > 1)
            text = std::to_string(bi->multiplicity[lbl]) + "*";
        text += repString(bi->orbits[lbl], bi->orbitlength[lbl]);
    }
    // The cut leaves CellLimit - 3 characters and the dots, 60,000 in all; txt must hold those and
    // the terminator.
    if (text.size() > CellLimit)
        text.replace(CellLimit - 3, std::string::npos, "...");
    std::copy(text.begin(), text.end(), txt);
    txt[text.size()] = '\0';
    return txt + text.size();
}

void printChiralAlgebras(const int* Orb1, int Size1, const int* Orb2, int Size2) {
    // The comparison is by position: the same fields in another order are printed as two algebras.
    if (sameList(Orb1, Size1, Orb2, Size2)) {
        Print("Chiral algebra:  %s\n", repString(Orb1, Size1).c_str());
        return;
    }
    Print("Left chiral algebra:  %s\n", repString(Orb1, Size1).c_str());
    Print("Right chiral algebra: %s\n", repString(Orb2, Size2).c_str());
}

void printMonodromy(const SCData* MD) {
    const int M = MD->dg ? MD->dg->Mult : 0;
    if (M == 0) {
        Print("Trivial (diagonal) invariant\n");
        return;
    }
    PrintVec(M, MD->dg->Orders, "Orders: ");
    Print("Monodromy: \n");
    for (int i = 0; i < M; i++)
        PrintVec(M, MD->Monodromies.X + i * M, "         ");
    Print("Matrix X: \n");
    for (int i = 0; i < M; i++)
        PrintVec(M, MD->Xmatrix + i * M, "         ");
}

// ============================================================ Browsing

int browseBulk(const char* name, int MaxNum, int info) {
    BulkInvariant* bi = *getCurrentBulk();
    if (name) {
        // Built apart, an invariant asked for by number does not become the current one. It is
        // then the search's shared candidate, which a later search may overwrite.
        bi = getBulkInvariantForUserInput(name, ByNumber::Apart);
        if (!bi)
            return 1;
    }
    const SCData* md = bi->MD;
    // The scan over all subgroups gives the identifier. An invariant without one has its criteria
    // left out of the report as well.
    if (md->MIPF_id >= 0) {
        Print("MIPF identifier: %d\n", md->MIPF_id);
        // Counted from a subgroup start, the number may be another invariant's without it.
        if (md->StartSubgroup >= 0)
            Print("Counted from %d at subgroup %d (start subgroup %d %d)\n", md->StartCount,
                  md->StartSubgroup, md->StartSubgroup, md->StartCount);
        if (md->Subgroup_id >= 0)
            Print("Subgroup label: %d\n", md->Subgroup_id);
        printRecordedCriteria(md);
    }
    describeKind(bi, MaxNum, info);
    if (bi->symmetric == 1)
        Print("Symmetric invariant\n");
    else if (bi->symmetric == 0)
        Print("Non-symmetric invariant\n");
    else
        Print("Symmetry unknown\n");
    // A MaxNum below 1 leaves the formula out here, although printBulkInvariant itself takes 0 as
    // no limit.
    if (!bi->trivial && MaxNum >= 1) {
        Print("Invariant:\n");
        printBulkInvariant(bi, MaxNum);
        Print("\n");
    }
    Print("Number of primaries: %d\n", theoryPrimaries());
    Print("Total nr. of Ishibashi labels: %d\n", bi->IshibashiLabelCount);
    // The mark outlives a rebuild of the rows for every field: the warning speaks of the rows.
    if (rowsAreTruncated(bi))
        Print("WARNING: MIPF is truncated because of primary selection\n");
    Print("NOTE: in applications to boundary CFT, all invariants\n");
    Print("      are implicitly charge conjugated\n");
    return 0;
}
