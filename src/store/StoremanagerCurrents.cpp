// Simple-current arithmetic of a block: the action J*i, products and powers of currents,
// stabilizers, the fixed-point test, the permutations of the currents by outer automorphisms,
// the current-action table, and the grading into NS and R sectors.
#include "store/Storemanager.h"

#include "base/Error.h"
#include "lie/Tarvik.h"
#include "numeric/VectorUtility.h"
#include "store/StoremanagerInternal.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <vector>

using store_internal::allocateFor;
using store_internal::decomp;
using store_internal::groupOrder;
using store_internal::mult;
using store_internal::releaseFor;

namespace {

AllocCount StoreWork = ALLOC_COUNTER("Storemanager");

// One work array per operation, so that a result of one survives a call of another.
GuardedArray<int> actionProduct("product", &StoreWork);
GuardedArray<int> fusionProduct("product", &StoreWork);
GuardedArray<int> powerProduct("product", &StoreWork);
GuardedArray<int> stabilizerList("stabilizer", &StoreWork);
// Shared by all calls of SM_getIntegerSpinPermutations, which returns its address, so each call
// overwrites the result of the one before.
VectorSpace restrictedPermutations = declareVectorSpace("Integer spin permutations", 10);

const int* ordersOf(const SpectrumData* sd) {
    return sd->SimpleCurrents->Orders;
}

// Brings the product to the representative that the orbit tables store: each stabilizer
// generator, read from the last, reduces the product's component at its pivot modulo its own
// component there, leaving the components above the pivot unchanged.
void reduceModuloStabilizer(const SpectrumData* sd, int primary, int* product) {
    int M = mult(sd);
    const int* orders = ordersOf(sd);
    // Pivots must fall strictly from one generator to the next. Each search starts below the
    // previous pivot, so a later step cannot disturb a component that is already reduced.
    int bound = M;
    for (int k = M - 1; k >= 0; k--) {
        int s = sd->Stabilizer[primary * M + k];
        if (s == 0)
            continue;
        const int* d = decomp(sd, s);
        int pivot = 0;
        for (int c = bound - 1; c >= 0; c--)
            if (d[c] != 0) {
                pivot = c;
                break;
            }
        bound = pivot;
        if (product[pivot] == 0 || d[pivot] == 0)
            continue;
        // Adding f copies of the generator subtracts product / d copies modulo the order, without
        // a negative operand for %. With order 6, d = 2 and product 5, f is 6 - 2 = 4, and (5 + 4
        // * 2) % 6 = 1, which is 5 mod 2. The same f is applied to the lower components, so the
        // product changes by a stabilizer element as a whole and still names the same field.
        int f = orders[pivot] - product[pivot] / d[pivot];
        for (int c = 0; c <= pivot; c++)
            product[c] = (product[c] + f * d[c]) % orders[c];
    }
}

// The components of a position as one number, factor 0 counting fastest.
long long positionCode(const SpectrumData* sd, const int* components) {
    // With orders {3, 4}, the components {2, 1} give 1 * 3 + 2 = 5. Components below their orders
    // have distinct codes, which lets searchOrbit order positions by one number.
    long long code = 0;
    for (int c = mult(sd) - 1; c >= 0; c--)
        code = code * ordersOf(sd)[c] + components[c];
    return code;
}

// The end of the orbit that starts at g: its members follow g without a gap.
int orbitEnd(const SpectrumData* sd, int g) {
    // Doubles the step while it lands inside the orbit, then halves it to close the remaining gap.
    // For g = 10 and members 10 to 16, last goes 10, 11, 13; 17 is outside, and steps 2 and 1 then
    // reach 15 and 16, so 17 is returned. A gap in the orbit would make the result wrong.
    int step = 1, last = g;
    while (last + step < sd->Nprimaries && sd->OrbitGenerator[last + step] == g) {
        last += step;
        step *= 2;
    }
    for (; step > 0; step /= 2)
        if (last + step < sd->Nprimaries && sd->OrbitGenerator[last + step] == g)
            last += step;
    return last + 1;
}

// The member of the field's orbit whose position has the given components, or -1. The blocks
// lay an orbit out by ascending position, so a bisection finds it; an orbit laid out otherwise
// is searched member by member. The fixed orbits of the large minimal models are thousands long.
int searchOrbit(const SpectrumData* sd, int primary, const int* product) {
    int M = mult(sd);
    int g = sd->OrbitGenerator[primary];
    // The scan must start at the orbit's first member, which is its own generator. Anything else
    // counts as not found.
    if (sd->OrbitGenerator[g] != g)
        return -1;
    const long long wanted = positionCode(sd, product);
    int low = g, high = orbitEnd(sd, g);
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (positionCode(sd, decomp(sd, sd->OrbitPosition[middle])) < wanted)
            low = middle + 1;
        else
            high = middle;
    }
    // The bisection yields just a candidate: low may lie past the orbit, or the orbit may not be
    // sorted. The components are therefore compared before the label is accepted, and a mismatch
    // leads to the scan below.
    if (low < sd->Nprimaries && sd->OrbitGenerator[low] == g &&
        compareVec(M, decomp(sd, sd->OrbitPosition[low]), product) == 0)
        return low;
    for (int f = g; f < sd->Nprimaries && sd->OrbitGenerator[f] == g; f++)
        if (compareVec(M, decomp(sd, sd->OrbitPosition[f]), product) == 0)
            return f;
    return -1;
}

void reportMissingField(const SpectrumData* sd, int current, int primary, const int* product) {
    int M = mult(sd);
    printVec(M, decomp(sd, current), "Current decomposition ");
    printVec(M, decomp(sd, sd->OrbitPosition[primary]), "Field decomposition ");
    printVec(M, product, "Product ");
    printVec(M, sd->Stabilizer + primary * M, "Stabilizer ");
    Alert("SM_SimpleAction", 1, 212404, "Field not found for (%d) x (%d)", current, primary);
}

// The current whose components are given; -1 after the report when there is none.
int currentOfComponents(SpectrumData* sd, const int* components, const char* routine) {
    int J = lookup(components, sd->SimpleCurrents->Decomp, mult(sd), groupOrder(sd));
    if (J < 0)
        Alert(routine, 0, 212404, "Current not found");
    return J;
}

void addIdentityRow(VectorSpace* c, int n) {
    std::vector<int> row(n);
    for (int i = 0; i < n; i++)
        row[i] = i;
    addVectorToCollection(c, row.data());
}

// D of even rank: the permutations of the currents 1, 2, 3 by the outer automorphisms, all
// six (triality) at rank 4.
void addDPermutations(SpectrumData* sd) {
    // Column 0 is 0 in every row because the identity current stays fixed. Below six rows, the
    // first two are used: the identity and the exchange of currents 1 and 3.
    static int rows[6][4] = {{0, 1, 2, 3}, {0, 3, 2, 1}, {0, 2, 1, 3},
                             {0, 1, 3, 2}, {0, 2, 3, 1}, {0, 3, 1, 2}};
    int n = sd->rank == 4 ? 6 : 2;
    // The collection is initialised again after the caller added its identity row. Row 0 here is
    // the identity once more, as SM_getIntegerSpinPermutations relies on when it starts reading at
    // row 1.
    initVectorCollection(sd->CurrentOuterAutomorphisms, 4, n);
    for (int r = 0; r < n; r++)
        addVectorToCollection(sd->CurrentOuterAutomorphisms, rows[r]);
}

// The counts and names match the allocations in SM_grade. The pointers are cleared so that a later
// attempt with another current starts from nothing.
void releaseGrading(SpectrumData* sd) {
    releaseFor(sd, sd->grade, sd->Nprimaries, "Grade ");
    releaseFor(sd, sd->multiplets, sd->Nprimaries, "Grade multiplets ");
    sd->grade = nullptr;
    sd->multiplets = nullptr;
}

// Reports and refuses a current that cannot split the fields in two: it must exist, have order 2,
// and have integer or half-integer weight. A block without current factors is refused before any
// current is looked at.
bool checkGradeCurrent(SpectrumData* sd, int J) {
    if (mult(sd) == 0 || !SM_currentCheck(sd, J) || SM_getCurrentOrder(sd, J) != 2) {
        Alert("SM_grade", 0, 100302, "Grade current should have order 2");
        return false;
    }
    rat h;
    SM_getRatWeight(sd, J, &h);
    if (halfintcheck(&h) > 1) {
        Alert("SM_grade", 1, 100302, "Grade current should have (half)-integer spin");
        return false;
    }
    return true;
}

// The charge of a field with respect to J, sum_k Charges[k] d_k / N_k, as its numerator over
// the least common multiple L of the orders: a term per generator, with no fraction reduced.
struct ChargeNumerators {
    std::int64_t common = 1;
    std::vector<std::int64_t> weight; // d_k L / N_k
};

// Empty where SM_getRatCharge reads the charge otherwise or L is too large.
ChargeNumerators chargeNumerators(SpectrumData* sd, int J) {
    ChargeNumerators c;
    // An empty weight list is the signal for chargeKind to ask SM_getRatCharge instead.
    if (sd->type == 27 && J == 1)
        return c;
    const int* d = decomp(sd, J);
    const int* orders = sd->SimpleCurrents->Orders;
    for (int k = 0; k < mult(sd); k++) {
        if (orders[k] <= 0)
            return {};
        c.common = std::lcm(c.common, std::int64_t{orders[k]});
        // With the multiple held to 2^31 and each order an int, the next lcm stays below 2^62 and
        // fits in 64 bits. A larger multiple gives up the integer route and returns the empty
        // signal.
        if (c.common > (std::int64_t{1} << 31))
            return {};
    }
    // For orders {4, 6} and d = {1, 3}, the common multiple is 12 and the weights are 3 and 6.
    for (int k = 0; k < mult(sd); k++)
        c.weight.push_back(d[k] * (c.common / orders[k]));
    return c;
}

// 0 for an integer charge, 1 for half an odd integer, 2 otherwise, as halfintcheck says.
int chargeKind(SpectrumData* sd, int J, const ChargeNumerators& c, int i) {
    if (c.weight.empty()) {
        rat Q;
        SM_getRatCharge(sd, J, i, &Q);
        return halfintcheck(&Q);
    }
    // Each field owns one row of Charges, with an entry per current factor. The index is widened
    // before the multiplication so that it does not overflow int in a large block.
    const int* charges = sd->Charges + static_cast<std::size_t>(i) * c.weight.size();
    std::int64_t num = 0;
    for (std::size_t k = 0; k < c.weight.size(); k++)
        num += charges[k] * c.weight[k];
    // With weights {3, 6} over 12, charges {2, 1} give 12, an integer (0); charges {2, 0} give 6,
    // a half (1); charges {1, 0} give 3, neither (2). A negative numerator works too, since only
    // divisibility is tested.
    return num % c.common == 0 ? 0 : 2 * num % c.common == 0 ? 1 : 2;
}

// Sector and grade partner of every field; false after a report.
bool gradeFields(SpectrumData* sd, int J) {
    // The numerators depend on J alone, so they are worked out once before the loop over the
    // fields.
    const ChargeNumerators numerators = chargeNumerators(sd, J);
    for (int i = 0; i < sd->Nprimaries; i++) {
        int kind = chargeKind(sd, J, numerators, i);
        if (kind > 1) {
            Alert("SM_grade", 2, 212404, "Charge of field %d invalid for grading", i);
            return false;
        }
        sd->grade[i] = kind == 0 ? 'N' : 'R';
        sd->multiplets[i] = SM_SimpleAction(sd, J, i);
        // Every field needs a partner other than itself, because SM_makeGradeMap later keeps one
        // member of each pair. A single fixed point ends the grading, and SM_grade then releases
        // the partly filled tables.
        if (sd->multiplets[i] == i) {
            Alert("SM_grade", 3, 100302,
                  "Current %d has fixed points and cannot be used as grade current", J);
            return false;
        }
    }
    return true;
}

// Replaces the NS-current table by the given list.
void storeNSCurrents(SpectrumData* sd, const std::vector<int>& list) {
    // The table gets at least one entry even for an empty list. NSCurrentCount records this
    // allocated size, which is also the old size passed to reallocate next time, so it must be
    // updated after the call and not before.
    std::size_t n = std::max<std::size_t>(list.size(), 1);
    if (sd->NSCurrents)
        sd->NSCurrents = static_cast<int*>(reallocate(sd->NSCurrents, n * sizeof(int),
                                                      sd->NSCurrentCount * sizeof(int),
                                                      &sd->TotalAlloc, "NS currents"));
    else
        sd->NSCurrents = allocateFor<int>(sd, n, "NS currents");
    sd->NSCurrentCount = static_cast<int>(n);
    std::copy(list.begin(), list.end(), sd->NSCurrents);
}

// A current's label doubles as its field label, so grade can be indexed by J. With nsOnly false
// the grade table is not read, which makes the call valid for an ungraded block.
std::vector<int> currentsOfSector(const SpectrumData* sd, bool nsOnly) {
    std::vector<int> list;
    for (int J = 0; J < groupOrder(sd); J++)
        if (!nsOnly || sd->grade[J] == 'N')
            list.push_back(J);
    return list;
}

} // namespace

namespace store_internal {

// Works in components: the current's and those of the field's position in its orbit are added
// factor by factor, reduced to the stored representative, and looked up among the orbit's members.
// With one factor of order 5, current component 3 on position 4 gives 7 % 5 = 2. The reduction
// must come before the search, since the orbit stores one position per field. Returns -1 after a
// report when no member matches.
int groupAction(SpectrumData* sd, int current, int primary) {
    int M = mult(sd);
    int* product = actionProduct.reserve(M);
    const int* dJ = decomp(sd, current);
    const int* dp = decomp(sd, sd->OrbitPosition[primary]);
    for (int c = 0; c < M; c++)
        product[c] = (dJ[c] + dp[c]) % ordersOf(sd)[c];
    reduceModuloStabilizer(sd, primary, product);
    int f = searchOrbit(sd, primary, product);
    if (f < 0)
        reportMissingField(sd, current, primary, product);
    return f;
}

} // namespace store_internal

// ---------------------------------------------------------------------------------------------
// Current arithmetic

int SM_SimpleAction(SpectrumData* sd, int current, int primary) {
    // With the identity as the sole current, the field comes back as it was given, before any
    // range check.
    if (groupOrder(sd) == 1)
        return primary;
    if (!SM_fieldCheck(sd, primary)) {
        Alert("SM_SimpleAction", 0, 212404, "Primary out of range (%d > %d) Alg(%d,%d,%d)", primary,
              sd->Nprimaries, sd->type, sd->rank, sd->level);
        return -1;
    }
    if (!SM_currentCheck(sd, current)) {
        Alert("SM_SimpleAction", 2, 212404, "Current out of range (%d >= %d)", current,
              groupOrder(sd));
        return -1;
    }
    if (sd->type == 27) {
        // The gravitino action is kept per field; it is missing only while the block is built.
        if (current == 1 && sd->GravitinoAction)
            return sd->GravitinoAction[primary];
        // A negative result is not an error here; the general orbit search below then decides.
        const int f = SM_MinimalSimpleAction(sd, current, primary);
        if (f >= 0)
            return f;
    }
    return store_internal::groupAction(sd, current, primary);
}

// Adds the components of both currents modulo the orders and looks the sum up among the
// decompositions. A block without factors has just current 0, which is returned without checking
// the arguments. Returns -1 after a report for an invalid current.
int SM_SimpleCurrentFusion(SpectrumData* sd, int cur1, int cur2) {
    if (sd->type == 27)
        return SM_MinimalSimpleCurrentFusion(sd, cur1, cur2);
    int M = mult(sd);
    if (M == 0)
        return 0;
    if (!SM_currentCheck(sd, cur1) || !SM_currentCheck(sd, cur2)) {
        Alert("SM_SimpleCurrentFusion", 0, 212404, "Current not found");
        return -1;
    }
    int* product = fusionProduct.reserve(M);
    for (int c = 0; c < M; c++)
        product[c] = (decomp(sd, cur1)[c] + decomp(sd, cur2)[c]) % ordersOf(sd)[c];
    return currentOfComponents(sd, product, "SM_SimpleCurrentFusion");
}

int SM_SimpleCurrentPower(SpectrumData* sd, int cur1, int power) {
    if (sd->type == 27)
        return SM_MinimalSimpleCurrentPower(sd, cur1, power);
    int M = mult(sd);
    if (M == 0)
        return 0;
    if (!SM_currentCheck(sd, cur1)) {
        Alert("SM_SimpleCurrentPower", 0, 212404, "Current not found");
        return -1;
    }
    int* product = powerProduct.reserve(M);
    // Multiplies each component by the power in one step instead of fusing repeatedly: component 4
    // of order 6 to the power 5 gives 20 mod 6 = 2. The product is formed as an int before the
    // reduction, so it has to fit one.
    for (int c = 0; c < M; c++)
        product[c] = mod(power * decomp(sd, cur1)[c], ordersOf(sd)[c]);
    return currentOfComponents(sd, product, "SM_SimpleCurrentPower");
}

int SM_MakeStabilizer(SpectrumData* sd, int primary, int** stab) {
    // The caller receives this shared work array, not a copy, so the list holds until the next
    // call of this function. It has room for the whole group, the largest stabilizer possible.
    int* list = stabilizerList.reserve(groupOrder(sd));
    *stab = list;
    list[0] = 0;
    if (groupOrder(sd) == 1)
        return 1;
    if (!SM_fieldCheck(sd, primary)) {
        Alert("SM_MakeStabilizer", 1, 212404, "Primary out of range (%d > %d) Alg(%d,%d,%d)",
              primary, sd->Nprimaries, sd->type, sd->rank, sd->level);
        return -1;
    }
    int M = mult(sd);
    int len = 1;
    // Each generator g appends the cosets gH, g^2 H, ... of the group H found so far.
    for (int k = 0; k < M; k++) {
        int g = sd->Stabilizer[primary * M + k];
        if (g == 0)
            continue;
        // Multiplying g by list[0], list[1], ... runs through gH and then, as the list grows,
        // through g^2 H. If H is {0} and g has order 2, g is appended and g * g = 0 is found in
        // the list, which ends the loop. The first product already present shows that the cosets
        // have closed into a group.
        int x = SM_SimpleCurrentFusion(sd, g, list[0]);
        int j = 0;
        while (Present(list, len, x) < 0) {
            // A failed fusion returns -1, which is never in the list and so arrives here. The
            // length test stops a list that would outgrow the group and the work array.
            if (x < 0 || len >= groupOrder(sd)) {
                Alert("SM_MakeStabilizer", 0, 212404, "Stabilizer inconsistency");
                return -1;
            }
            list[len++] = x;
            if (++j >= len) {
                Alert("SM_MakeStabilizer", 0, 212404, "Stabilizer inconsistency");
                return -1;
            }
            x = SM_SimpleCurrentFusion(sd, g, list[j]);
        }
    }
    return len;
}

int SM_ReduceModuloStabilizer(SpectrumData* sd, int primary, int pos) {
    if (groupOrder(sd) == 1)
        return 0;
    int* stab = nullptr;
    int len = SM_MakeStabilizer(sd, primary, &stab);
    // Covers a trivial stabilizer and the -1 of a failed SM_MakeStabilizer alike; the position is
    // returned unchanged in both cases.
    if (len <= 1)
        return pos;
    // Takes the smallest label in the coset of pos, so that positions differing by a stabilizer
    // element get the same answer. For a stabilizer {0, 2} in a cyclic group of order 4 labelled
    // by powers, position 3 becomes min(3, 1) = 1.
    int best = pos;
    for (int s = 0; s < len; s++)
        best = std::min(best, SM_SimpleCurrentFusion(sd, stab[s], pos));
    return best;
}

int SM_fixedPointCurrent(SpectrumData* sd, int current) {
    if (sd->type >= 1 && sd->type <= 5)
        return FixedPointCheck(sd->type, sd->rank, sd->level,
                               ConvertToBasic(current, sd->type, sd->rank));
    if (sd->type == 27)
        return SM_minimalFixedPointCurrent(sd, current);
    // Decided from the labels without a scan: the first must be 0 or the level and the other two
    // 0.
    if (sd->type == 6 && sd->rank == 2) {
        const int* l = SM_getRep(sd, current);
        return (l[0] == sd->level || l[0] == 0) && l[1] == 0 && l[2] == 0 ? 1 : 0;
    }
    if (!SM_currentCheck(sd, current))
        return 0;
    // No shortcut applies, so each field is tried until one is left in place. The identity fixes
    // field 0 at once and therefore yields 1.
    for (int i = 0; i < sd->Nprimaries; i++)
        if (SM_SimpleAction(sd, current, i) == i)
            return 1;
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Permutations of the currents

void SM_getCurrentOuterAutomorphisms(SpectrumData* sd) {
    VectorSpace* autos = sd->CurrentOuterAutomorphisms;
    int n = groupOrder(sd);
    initVectorCollection(autos, n, 2);
    addIdentityRow(autos, n);
    // Conjugation serves as the second permutation. The table covers all fields, and its leading n
    // entries are the images of the currents. Type 4 has conjugates available, so the D case below
    // is reached just when Complexity differs from 1.
    if (sd->Complexity == 1 && SM_ConjugatesAvailable(sd)) {
        SM_initConjugates(sd);
        addVectorToCollection(autos, sd->Conjugates);
        return;
    }
    if (sd->type == 4 && sd->rank % 2 == 0 && n == 4)
        addDPermutations(sd);
}

// Restricts each permutation of the currents to the given list and rewrites it as positions in
// that list, not labels. For the list {0, 2, 5} and a permutation exchanging 2 and 5, the row is
// {0, 2, 1}. Returns null for an empty list or when there are no permutations.
VectorSpace* SM_getIntegerSpinPermutations(SpectrumData* sd, IntegerList* Currents) {
    SM_getCurrentOuterAutomorphisms(sd);
    VectorSpace* autos = sd->CurrentOuterAutomorphisms;
    int n = Currents->cnt;
    if (!autos || autos->Nfill == 0 || n < 1)
        return nullptr;
    const int* L = Currents->list.X;
    initVectorCollection(&restrictedPermutations, n, autos->Nfill + 1);
    addIdentityRow(&restrictedPermutations, n);
    std::vector<int> row(n);
    for (int r = 1; r < autos->Nfill; r++) {
        const int* pi = rowOf(autos, r);
        // Position 0 is set without a lookup, so the list is expected to begin with the identity
        // current.
        row[0] = 0;
        for (int i = 1; i < n; i++) {
            row[i] = Present(L, n, pi[L[i]]);
            // An image outside the list has no position to record. The program stops, as the
            // restricted row would not be a permutation.
            if (row[i] < 0) {
                Alert("SM_getIntegralPermutations", 1, 212404,
                      "Integer spin currents not closed under permutations");
                std::exit(1);
            }
        }
        addVectorToCollection(&restrictedPermutations, row.data());
    }
    return &restrictedPermutations;
}

// ---------------------------------------------------------------------------------------------
// Current-action table

void makeFusionTable(SpectrumData* sd) {
    // One row of N fields per current, so the entry for current J on field i is at J * N + i;
    // getResultFromFusionTable reads it with the same formula.
    int order = groupOrder(sd);
    int N = sd->Nprimaries;
    // The table of a block never changes, so a rebuild refills the same block.
    if (!sd->fusion_table)
        sd->fusion_table =
            allocateFor<int>(sd, static_cast<std::size_t>(order) * N, "Fusion table");
    for (int J = 0; J < order; J++)
        for (int i = 0; i < N; i++)
            sd->fusion_table[J * N + i] = SM_SimpleAction(sd, J, i);
}

// Here i is a current and j a field, and the two are not interchangeable. The table is built on
// first use, after both arguments pass their checks.
int getResultFromFusionTable(SpectrumData* sd, int i, int j) {
    if (!SM_currentCheck(sd, i) || !SM_fieldCheck(sd, j))
        return -1;
    if (!sd->fusion_table)
        makeFusionTable(sd);
    int result = sd->fusion_table[i * sd->Nprimaries + j];
    // The identity must leave every field in place. If it does not, the whole table is unreliable
    // and the program ends.
    if (i == 0 && result != j) {
        std::puts("FATAL FUSION ERROR");
        std::exit(1);
    }
    return result;
}

// ---------------------------------------------------------------------------------------------
// Grading

int SM_grade(SpectrumData* sd, int current) {
    // A block is graded once: a later call keeps the first grading, whatever current it names, and
    // returns -1 as success does. Failure is 1.
    if (sd->graded)
        return -1;
    if (!checkGradeCurrent(sd, current))
        return 1;
    sd->grade = allocateFor<char>(sd, sd->Nprimaries, "Grade ");
    sd->multiplets = allocateFor<int>(sd, sd->Nprimaries, "Grade multiplets ");
    if (!gradeFields(sd, current)) {
        releaseGrading(sd);
        return 1;
    }
    // Marked as graded after all fields have passed, since other functions read the grade table on
    // the strength of this flag.
    sd->gradecurr = current;
    sd->graded = 1;
    return -1;
}

// Needs 2N entries in space: NS fields are listed from 0 and R fields from N. Nm and Rm receive
// the list lengths, Nc and Rc the number of currents at the head of each. Without a grading both
// lists are simply all fields. gcount is raised on each graded call and has to persist between
// calls.
int SM_makeGradeMap(SpectrumData* sd, int* space, int* Nc, int* Rc, int* Nm, int* Rm, int* gcount) {
    int N = sd->Nprimaries;
    int order = groupOrder(sd);
    if (!sd->graded) {
        for (int i = 0; i < N; i++)
            space[i] = space[N + i] = i;
        *Nc = *Rc = order;
        *Nm = *Rm = N;
        return 0;
    }
    (*gcount)++;
    *Nc = *Rc = -1;
    int nN = 0, nR = 0;
    for (int i = 0; i < N; i++) {
        // From the second call on, a pair is listed by its lower label. With four currents, grades
        // N N R R N N and partners 0-1, 2-3, 4-5, the first call lists {0, 1, 4, 5} and {2, 3},
        // the second {0, 4} and {2}.
        if (*gcount > 1 && sd->multiplets[i] < i)
            continue;
        bool current = i < order;
        if (sd->grade[i] == 'N') {
            // Currents have the lowest labels, so the first other field to follow a current marks
            // the end of the currents, and nN is their number at that moment.
            if (!current && nN > 0 && space[nN - 1] < order)
                *Nc = nN;
            space[nN++] = i;
        } else {
            // Unlike the NS list, this one may hold no current at all; the test for an empty list
            // then sets the count to 0.
            if (!current && (nR == 0 || space[N + nR - 1] < order))
                *Rc = nR;
            space[N + nR++] = i;
        }
    }
    *Nm = nN;
    *Rm = nR;
    // Still -1 means that no other field came after the currents, so the entire list consists of
    // currents.
    if (*Nc == -1)
        *Nc = nN;
    if (*Rc == -1)
        *Rc = nR;
    return 0;
}

int SM_makeNSCurrents(SpectrumData* sd, int grd) {
    int order = groupOrder(sd);
    // With no grading, or with grd 0, every current is kept and the full order is returned.
    if (!sd->graded || grd == 0) {
        storeNSCurrents(sd, currentsOfSector(sd, false));
        return order;
    }
    std::vector<int> list = currentsOfSector(sd, true);
    storeNSCurrents(sd, list);
    // An order 2 grading should put half the currents in the NS sector. A different count is
    // reported, but the list stays stored and half the order is returned regardless.
    if (static_cast<int>(list.size()) != order / 2)
        Alert("SM_makeNSCurrents", 0, 212404, "NS current count error (%d != %d)",
              static_cast<int>(list.size()), order / 2);
    return order / 2;
}

// Ignores its second argument and lets the graded flag alone choose between all currents and the
// NS ones. It returns 0, so the caller has to take the count from the block.
int SM_makeNSCurrents_ZNX_VERSION(SpectrumData* sd, int) {
    int order = groupOrder(sd);
    std::vector<int> list = currentsOfSector(sd, sd->graded != 0);
    storeNSCurrents(sd, list);
    if (sd->graded && static_cast<int>(list.size()) != order / 2)
        Alert("SM_makeNSCurrents_ZNX_VERSION", 0, 212404, "NS current count error (%d != %d)",
              static_cast<int>(list.size()), order / 2);
    return 0;
}

void SM_makeOrbitPointers(SpectrumData* sd) {
    if (sd->OrbitPointers)
        return;
    sd->OrbitPointers = allocateFor<int>(sd, std::max(sd->Norbits, 1), "Orbit pointers");
    int found = 0;
    // A field at position 0 begins its orbit, so collecting these in label order gives one pointer
    // per orbit.
    for (int i = 0; i < sd->Nprimaries; i++)
        if (sd->OrbitPosition[i] == 0) {
            // Entries beyond Norbits are not written, yet they are still counted, so the report
            // below can give the true number found.
            if (found < sd->Norbits)
                sd->OrbitPointers[found] = i;
            found++;
        }
    if (found != sd->Norbits)
        Alert("SM_makeOrbitPointers", 0, 212404, "Orbit count discrepancy (%d != %d)", found,
              sd->Norbits);
}
