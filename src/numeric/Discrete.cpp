// Finite abelian groups given by their factor orders: the shared records, element numbers and
// charge codes, the group law, the characters, bases and printing.
#include "numeric/Discrete.h"

#include "base/Allocation.h"
#include "base/Error.h"
#include "base/Output.h"
#include "numeric/DiscreteInternal.h"
#include "numeric/VectorUtility.h"

#include <cstdint>
#include <cstdio>
#include <vector>

namespace discrete_internal {

// Each element is one int whose mixed-radix digits are its components, so the group law, inverses
// and charge codes all work digit by digit without carries. DG_find searches a linked list of
// records by factor orders; on a miss DG_makeDecomp gets memory from DG_allocSpace, fills the
// components and then the element orders that depend on them. Character tables are built on first
// demand, with CharStored recording the outcome. The list, the trivial record and the two work
// arrays are shared by all callers without a lock.
AllocCount DG_space = ALLOC_COUNTER("Discrete Groups");

} // namespace discrete_internal

using discrete_internal::DG_space;
using discrete_internal::elementOrder;

namespace {

// Head of the list DG_find searches, newest record first.
Discrete_Group* firstDG = nullptr;
Discrete_Group* trivialDG = nullptr;
GuardedArray<int> charges("charges", &DG_space);
GuardedArray<int> decompWork("decomp", &DG_space);

// The table is refused where DG_MaxCharacterOrder or the allocation ceiling forbids it: beyond
// about 22,900 elements Order^2 ints no longer fit into one allowed request.
bool characterTableFits(int Order, std::size_t otherInts) {
    if (Order > DG_MaxCharacterOrder)
        return false;
    // Widened before multiplying, because the byte count for 45000 elements is about 8.1e9 with
    // 4-byte ints, too much for an int. otherInts counts whatever shares the same request.
    const std::size_t ints = static_cast<std::size_t>(Order) * Order + otherInts;
    return ints * sizeof(int) <= AllocRefuseLimit;
}

void reportCharacterTableTooLarge(int Order) {
    Alert("DG_computeCharacters", 0, 112413,
          "Attemp to store character table of a discrete\ngroup of order %d; this is to large",
          Order);
}

// CharStored starts at 0 and every pointer at null, which the other functions read as "not
// computed" and "no table".
Discrete_Group* newRecord(const char* label) {
    auto* dg = static_cast<Discrete_Group*>(allocate(sizeof(Discrete_Group), &DG_space, label));
    *dg = Discrete_Group{nullptr, nullptr, nullptr, nullptr, 0, 0, 0, nullptr};
    return dg;
}

// Component of element e in factor j, read from the table when there is one.
int component(const Discrete_Group* dg, int e, int j) {
    // A record fresh from DG_allocSpace already has this pointer set, so its entries must be
    // filled before anything asks for components.
    if (dg->Decomp)
        return dg->Decomp[e * dg->Mult + j];
    int w = 1;
    for (int k = 0; k < j; ++k)
        w *= dg->Orders[k];
    return (e / w) % dg->Orders[j];
}

// c of the character value exp(2 pi i c / Order) of character i at element j.
int characterExponent(const Discrete_Group* dg, int i, int j) {
    // Factor k contributes the phase a_k b_k / n_k, brought to the common denominator Order by the
    // scale Order / n_k. In Z_2 x Z_3, character 3 at element 3, both (1,1), gives 3 + 2 = 5, the
    // phase 5/6 = 1/2 + 1/3.
    std::int64_t c = 0;
    for (int k = 0; k < dg->Mult; ++k) {
        const std::int64_t scale = dg->Order / dg->Orders[k];
        // Reducing before the multiplication by scale keeps the intermediate values within 64 bits
        // and does not change the result modulo Order.
        c = (c + std::int64_t{component(dg, i, k)} * component(dg, j, k) % dg->Order * scale) %
            dg->Order;
    }
    return static_cast<int>(c);
}

// Gives the same values as characterExponent, but the part that depends only on the row is
// computed once per row. Orders, and Decomp if present, must be filled first.
void fillCharacterTable(Discrete_Group* dg) {
    const int n = dg->Order;
    std::vector<std::int64_t> scaled(dg->Mult);
    for (int i = 0; i < n; ++i) {
        for (int k = 0; k < dg->Mult; ++k)
            scaled[k] = std::int64_t{component(dg, i, k)} * (n / dg->Orders[k]) % n;
        int* row = dg->Characters + static_cast<std::size_t>(i) * n;
        for (int j = 0; j < n; ++j) {
            std::int64_t c = 0;
            for (int k = 0; k < dg->Mult; ++k)
                c += scaled[k] * component(dg, j, k);
            // One reduction at the end is enough, since each term is below n times a factor order
            // and the sum is held in 64 bits.
            row[j] = static_cast<int>(c % n);
        }
    }
}

// The lengths are compared first so that compareVec stays inside both lists. The order of the
// factors counts: (2,3) and (3,2) are different groups here.
bool sameOrders(const Discrete_Group* dg, const int* orders, int mult) {
    return dg->Mult == mult && compareVec(mult, dg->Orders, orders) == 0;
}

} // namespace

namespace discrete_internal {

// A component c in Z_n has order n / gcd(c, n), and the element has the least common multiple of
// these. In Z_4 x Z_6 the element (2,2) gives 2 and 3, hence order 6.
int elementOrder(const Discrete_Group* dg, int e) {
    int order = 1;
    for (int k = 0; k < dg->Mult; ++k) {
        const int n = dg->Orders[k];
        order = SCM(order, n / GCD(component(dg, e, k), n));
    }
    return order;
}

} // namespace discrete_internal

// ---------------------------------------------------------------- creation

Discrete_Group* DG_allocSpace(int Order, int mult, int store) {
    Discrete_Group* dg = newRecord("Discrete group pointer");
    // One block holds Orders, AllOrders, Decomp and, if wanted, the character table, in that
    // sequence. For Z_2 x Z_3 that is 2 + 6 + 12 = 20 ints, or 56 with the table.
    const std::size_t base =
        static_cast<std::size_t>(mult) + Order + static_cast<std::size_t>(Order) * mult;
    bool withTable = false;
    if (store == 1) {
        withTable = characterTableFits(Order, base);
        // A refused table does not stop the allocation: the record is still returned, with
        // Characters null.
        if (!withTable)
            reportCharacterTableTooLarge(Order);
    }
    const std::size_t ints = base + (withTable ? static_cast<std::size_t>(Order) * Order : 0);
    auto* block = static_cast<int*>(allocate(ints * sizeof(int), &DG_space, "Discrete group data"));
    dg->Orders = block;
    dg->AllOrders = block + mult;
    dg->Decomp = dg->AllOrders + Order;
    // Zero marks an order as unknown, which DG_findOrdersFast relies on. Orders and Decomp are
    // left for the caller to fill.
    nullifyVec(Order, dg->AllOrders);
    if (withTable)
        dg->Characters = dg->Decomp + static_cast<std::size_t>(Order) * mult;
    dg->Order = Order;
    dg->Mult = mult;
    return dg;
}

void DG_freeSpace(Discrete_Group* dg) {
    const auto order = static_cast<std::size_t>(dg->Order);
    const auto mult = static_cast<std::size_t>(dg->Mult);
    const std::size_t ints = mult + order + order * mult + (dg->Characters ? order * order : 0);
    freespace(dg->Orders, ints * sizeof(int), &DG_space, "Discrete group data");
    // The record goes last because the block's address and size are read from it.
    freespace(dg, sizeof(Discrete_Group), &DG_space, "Discrete group pointer");
}

Discrete_Group* DG_alloc() {
    return newRecord("Discrete group pointer");
}

// Made once and then reused. Orders and Decomp stay null, which works because Mult is 0 and loops
// over the factors never run.
Discrete_Group* DG_trivial() {
    if (!trivialDG) {
        trivialDG = newRecord("Trivial discrete group");
        trivialDG->AllOrders =
            static_cast<int*>(allocate(sizeof(int), &DG_space, "Trivial discrete group"));
        trivialDG->AllOrders[0] = 1;
        trivialDG->Order = 1;
    }
    return trivialDG;
}

Discrete_Group* DG_makeDecomp(int* Orders, int mult) {
    int Order = 1;
    for (int j = 0; j < mult; ++j)
        Order *= Orders[j];
    Discrete_Group* dg = DG_allocSpace(Order, mult, 0);
    copyVec(mult, dg->Orders, Orders);
    // Count through the components with factor 0 fastest, as the numbering does.
    std::vector<int> d(mult, 0);
    for (int e = 0; e < Order; ++e) {
        copyVec(mult, dg->Decomp + static_cast<std::size_t>(e) * mult, d.data());
        // Works like an odometer: a digit that reaches its factor order returns to 0 and carries
        // into the next. For orders (2,3) the sequence is (0,0), (1,0), (0,1), (1,1), (0,2),
        // (1,2).
        for (int j = 0; j < mult; ++j) {
            if (++d[j] < Orders[j])
                break;
            d[j] = 0;
        }
    }
    // Has to come after Orders and Decomp are filled, since the element orders are computed from
    // both.
    DG_findOrdersFast(dg);
    return dg;
}

Discrete_Group* DG_find(int* orders, int mult) {
    for (Discrete_Group* dg = firstDG; dg; dg = dg->next)
        if (sameOrders(dg, orders, mult))
            return dg;
    Discrete_Group* dg = mult == 0 ? DG_trivial() : DG_makeDecomp(orders, mult);
    dg->next = firstDG;
    firstDG = dg;
    return dg;
}

// ---------------------------------------------------------------- numbering and charge codes

int DG_basis(Discrete_Group* dg, int label) {
    // The weight of digit label is the product of the orders before it: for orders (2,3,4), label
    // 2 gives 6, and label 0 gives 1.
    int w = 1;
    for (int j = 0; j < label; ++j)
        w *= dg->Orders[j];
    return w;
}

// Components are not reduced, so each must already lie between 0 and its factor order minus 1. In
// Z_2 x Z_3, (1,2) becomes 1 + 2*2 = 5.
int DG_findElement(Discrete_Group* dg, int* decomp) {
    int element = 0;
    int w = 1;
    for (int j = 0; j < dg->Mult; ++j) {
        element += decomp[j] * w;
        w *= dg->Orders[j];
    }
    return element;
}

int DG_decomp(Discrete_Group* dg, int element, int factor) {
    return (element / DG_basis(dg, factor)) % dg->Orders[factor];
}

int DG_computeChargeCode(Discrete_Group* dg, int* Charges) {
    return DG_findElement(dg, Charges);
}

int* DG_DecodeChargeCode(Discrete_Group* dg, int code) {
    int* c = charges.reserve(dg->Mult);
    for (int j = 0; j < dg->Mult; ++j) {
        c[j] = mod(code, dg->Orders[j]);
        // Taking off the remainder first makes the division exact. Code 5 with orders (2,3) gives
        // 1, then (5 - 1) / 2 = 2, which gives 2.
        code = (code - c[j]) / dg->Orders[j];
    }
    return c;
}

int DG_ChargeCodeProduct(Discrete_Group* dg, int code1, int code2) {
    int result = 0;
    int w = 1;
    for (int j = 0; j < dg->Mult; ++j) {
        const int n = dg->Orders[j];
        const int c1 = mod(code1, n);
        const int c2 = mod(code2, n);
        code1 = (code1 - c1) / n;
        code2 = (code2 - c2) / n;
        // Each digit wraps within its own factor and nothing carries over. With orders (2,3),
        // codes 5 = (1,2) and 3 = (1,1) combine to (0,0), code 0.
        result += ((c1 + c2) % n) * w;
        w *= n;
    }
    return result;
}

// ---------------------------------------------------------------- group law

int DG_product(int elt1, int elt2, void* dgi) {
    auto* dg = static_cast<Discrete_Group*>(dgi);
    if (dg->Mult == 0)
        return 0;
    if (!dg->Decomp)
        return DG_directProduct(elt1, elt2, dgi);
    const int* d1 = dg->Decomp + static_cast<std::size_t>(elt1) * dg->Mult;
    const int* d2 = dg->Decomp + static_cast<std::size_t>(elt2) * dg->Mult;
    int result = 0;
    int w = 1;
    for (int j = 0; j < dg->Mult; ++j) {
        const int n = dg->Orders[j];
        int s = d1[j] + d2[j];
        // Both components are below n, so their sum is below 2n and one subtraction replaces a
        // division.
        if (s >= n)
            s -= n;
        result += s * w;
        w *= n;
    }
    return result;
}

// Takes the digits from the element numbers by division, so it needs only Orders and also serves
// records without Decomp.
int DG_directProduct(int elt1, int elt2, void* dgi) {
    auto* dg = static_cast<Discrete_Group*>(dgi);
    int result = 0;
    int w = 1;
    for (int j = 0; j < dg->Mult; ++j) {
        const int n = dg->Orders[j];
        result += (((elt1 / w) % n + (elt2 / w) % n) % n) * w;
        w *= n;
    }
    return result;
}

int DG_inverse(Discrete_Group* dg, int j) {
    int* d = decompWork.reserve(dg->Mult);
    int result = 0;
    int w = 1;
    for (int k = 0; k < dg->Mult; ++k) {
        const int n = dg->Orders[k];
        d[k] = (j / w) % n;
        // The outer remainder turns n back into 0 when the component is 0. In Z_2 x Z_3, element 3
        // = (1,1) has the inverse (1,2) = 5.
        result += ((n - d[k]) % n) * w;
        w *= n;
    }
    return result;
}

// Entries already known are kept; a true order is at least 1, so 0 cannot be mistaken for one.
void DG_findOrdersFast(Discrete_Group* dg) {
    for (int e = 0; e < dg->Order; ++e)
        if (dg->AllOrders[e] == 0)
            dg->AllOrders[e] = elementOrder(dg, e);
}

// ---------------------------------------------------------------- characters

void DG_computeCharacters(Discrete_Group* dg) {
    if (dg->CharStored == 1)
        return;
    // Space reserved by DG_allocSpace is filled in place; otherwise the table gets a request of
    // its own, so no other ints count toward the limit.
    if (!dg->Characters) {
        if (!characterTableFits(dg->Order, 0)) {
            reportCharacterTableTooLarge(dg->Order);
            // DG_character tries to build the table only while CharStored is 0, so this value
            // sends later calls straight to the direct computation without another alert.
            dg->CharStored = -2;
            return;
        }
        const std::size_t bytes = static_cast<std::size_t>(dg->Order) * dg->Order * sizeof(int);
        dg->Characters = static_cast<int*>(allocate(bytes, &DG_space, "Discrete group characters"));
    }
    fillCharacterTable(dg);
    dg->CharStored = 1;
}

// Needs no table. The fraction keeps the denominator Order and is not reduced, so a phase of one
// half in a group of order 6 comes out as 3/6.
void DG_computeCharacter(Discrete_Group* dg, int i, int j, rat* D) {
    if (dg->Mult == 0) {
        D->num = 0;
        D->den = 1;
        return;
    }
    D->num = characterExponent(dg, i, j);
    D->den = dg->Order;
}

void DG_character(Discrete_Group* dg, int i, int j, rat* D) {
    if (dg->Mult == 0) {
        D->num = 1;
        D->den = 1;
        return;
    }
    if (dg->CharStored == 0)
        DG_computeCharacters(dg);
    if (dg->CharStored == 1) {
        D->num = dg->Characters[static_cast<std::size_t>(i) * dg->Order + j];
        D->den = dg->Order;
        simplifyRat(D);
        return;
    }
    // Reached when the table was refused: the single value is computed from the components
    // instead.
    DG_computeCharacter(dg, i, j, D);
}

namespace {

// A group without factors has the single character 1: any integer phase names it.
int findTrivialCharacter(const int* nums, const int* dens) {
    // The zero test must come first, because the remainder by zero is undefined.
    if (dens[0] != 0 && nums[0] % dens[0] == 0)
        return 0;
    Alert("DG_findCharacter", 0, 212404, "Trivial group character does not exist");
    return -1;
}

bool characterMatches(const Discrete_Group* dg, int i, const int* nums, const int* dens) {
    const int* row = dg->Characters + static_cast<std::size_t>(i) * dg->Order;
    // Cross-multiplying compares the fractions without reducing them: 1/2 matches the entry 3 of
    // order 6 because 2*3 = 6*1. The products can exceed an int, hence 64 bits. Phases are not
    // wrapped, so 7/6 does not match 1/6.
    for (int j = 0; j < dg->Order; ++j)
        if (std::int64_t{dens[j]} * row[j] != std::int64_t{dg->Order} * nums[j])
            return false;
    return true;
}

} // namespace

// nums and dens give one phase per element, Order entries each. The result is the label of the
// matching character, or -1 after an alert when none matches or the table is unavailable.
int DG_findCharacter(Discrete_Group* dg, int* nums, int* dens) {
    if (dg->Mult == 0)
        return findTrivialCharacter(nums, dens);
    if (dg->CharStored == 0)
        DG_computeCharacters(dg);
    if (dg->CharStored != 1) {
        Alert("DG_findCharacter", 1, 212404, "Characters not available");
        return -1;
    }
    for (int i = 0; i < dg->Order; ++i)
        if (characterMatches(dg, i, nums, dens))
            return i;
    Alert("DG_findCharacter", 0, 212404, "Character does not exist");
    return -1;
}

// ---------------------------------------------------------------- bases and printing

int DG_findMinimumInFactor(int* elements, Discrete_Group* dg, int size, int factor) {
    int best = 0;
    int bestComponent = 0;
    for (int i = 0; i < size; ++i) {
        const int e = elements[i];
        const int d = component(dg, e, factor);
        if (d == 0)
            continue;
        bool higherZero = true;
        for (int k = factor + 1; k < dg->Mult && higherZero; ++k)
            higherZero = component(dg, e, k) == 0;
        if (higherZero && (bestComponent == 0 || d < bestComponent)) {
            best = e;
            bestComponent = d;
        }
    }
    return best;
}

// Takes at most one generator per factor, so generators needs room for up to Mult entries. For the
// subgroup {0, 2, 4, 6} of Z_4 x Z_2, factor 0 gives 2 = (2,0) and factor 1 gives 4 = (0,1).
int DG_findOrderedBasis(int* elements, int* generators, Discrete_Group* dg, int size) {
    int count = 0;
    for (int k = 0; k < dg->Mult; ++k) {
        const int g = DG_findMinimumInFactor(elements, dg, size, k);
        if (g != 0)
            generators[count++] = g;
    }
    return count;
}

void DG_print(Discrete_Group* dg) {
    std::printf("Multiplicity: %d\n", dg->Mult);
    std::printf("Order: %d\n", dg->Order);
    printVec(dg->Mult, dg->Orders, "Factors:   ");
    std::vector<int> d(dg->Mult);
    for (int e = 0; e < dg->Order; ++e) {
        // Going through component lets this print records that have no Decomp table.
        for (int k = 0; k < dg->Mult; ++k)
            d[k] = component(dg, e, k);
        printVec(dg->Mult, d.data(), "decomp --> ");
    }
}

// Reads Decomp directly, so a group with factors must have it filled. A non-null map needs one
// entry per element.
void printDiscreteGroup(Discrete_Group* dg, const int* map) {
    Print("Multiplicity: %d\n", dg->Mult);
    Print("Order: %d\n", dg->Order);
    PrintVec(dg->Mult, dg->Orders, "Factors:   ");
    char label[80];
    for (int e = 0; e < dg->Order; e++) {
        if (map)
            std::snprintf(label, sizeof label, "elt. %3d, mapped to %3d, decomp --> ", e, map[e]);
        else
            std::snprintf(label, sizeof label, "elt. %3d, decomp --> ", e);
        PrintVec(dg->Mult, dg->Decomp + e * dg->Mult, label);
    }
}
