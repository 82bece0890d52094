// The chiral intersections of every pair of usable boundaries of one bulk invariant, for the
// searches that ask for the same pairs millions of times: row x holds chir(x, y) for every usable
// y, one byte each, filled in one pass the first time the row is read. The numbers are those of
// ComputeIntersectionForClassMember; a number that does not fit a byte (or a sum that is not
// integral) is asked of it again at every read.
#pragma once

#include "string/Intersections.h"

#include <cstddef>
#include <vector>

class UsableIntersectionTable {
public:
    // Empties the table and sizes it for the usable boundaries of the current bulk invariant.
    void reset();
    // chir(x, y) for boundary labels x and y.
    int chirality(int x, int y) {
        const int ux = usable(x), uy = usable(y);
        if (ux < 0 || uy < 0)
            return ComputeIntersectionForClassMember(x, y);
        if (!RowReady[static_cast<std::size_t>(ux)])
            fillRow(ux);
        const signed char v =
            Table[static_cast<std::size_t>(ux) * U + static_cast<std::size_t>(uy)];
        return v != Unknown ? v : ComputeIntersectionForClassMember(x, y);
    }
    // Gamma = chir(a, b^c) and Delta = chir(a, b) under the conjugation conj, as
    // BraneIntersection gives them.
    void braneIntersection(const int* conj, int a, int b, int* Gamma, int* Delta) {
        braneIntersectionOf(conj, a, b, Gamma, Delta,
                            [this](int x, int y) { return chirality(x, y); });
    }

private:
    static constexpr signed char Unknown = 127;
    std::size_t U = 0;
    // Label -> usable index (-1 for none), and back.
    std::vector<int> UsableOf, Labels;
    std::vector<signed char> Table;
    std::vector<char> RowReady;

    int usable(int x) const {
        return x >= 0 && static_cast<std::size_t>(x) < UsableOf.size()
                   ? UsableOf[static_cast<std::size_t>(x)]
                   : -1;
    }
    void fillRow(int ux);
};
